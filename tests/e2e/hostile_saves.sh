# A game folder that turns the player's files against them, on one
# program's "hostile" game (a run that saves by the scenario and, where the
# program has one, by its sheet or quick save, asks for a screen image and
# writes its setup file at the end). Three folders:
# - links: the save file, the setup file and their temporaries are links
#   to files outside the folder, the "BMP" folder a link to a folder outside
#   it. After the run every outside file is byte for byte as it was and the
#   outside folder holds what it held; the program said what it refused
#   (the save's failure message, or a link it replaced by a file of its
#   own), that the setup file was not read and was replaced, and that the
#   screen image was not written into the linked folder.
# - protected: the save file of a first run, mode 0444: the second run's
#   saves (the sheet's or op 239's, and op 73's where it writes) show
#   their failure messages and the file is byte for byte as before, still 0444.
# - full: the first run's folder on a small tmpfs, the disk then filled:
#   the second run's saves (to slots the first did not use) show the
#   failure message and the file is byte for byte as before, its length
#   too; no temporary is left. (SORBE's and VANTIS's files are made whole
#   by their first save: there the save file is removed before, and the
#   failed making leaves none.) Where no tmpfs can be mounted, this part is
#   skipped and says so; the fault layer's unit tests show it.
#   $1 the program, $2 a work folder, $3 the program's game writer, $4 its name
source "$(dirname "$0")/lib.sh"
NAME="$4"
KIND=hostile
BASE=$(echo "$NAME" | tr a-z A-Z)
WRITER_BASE=()
SCREEN_IMAGE=yes
FULL_REMOVES_SAVE=no
# The first run's input; the full disk's, saving where the first did not.
case "$NAME" in
  kolven)
    RUN1='300 control click 1
1500 click 320 240'
    FULL="$RUN1" ;;
  mastov)
    SCREEN_IMAGE=no
    RUN1='600 down left 320 240
650 up left 320 240'
    FULL='300 keydown f3
350 keyup f3
600 down left 320 240
650 up left 320 240' ;;
  sorbe)
    # The sheet's first save page is its fourth tab once the file is there
    # (without one the sheet has its save pages alone).
    RUN1='300 control click 1
500 command 32774
700 control tab 3
800 control click 1011
900 control click 1'
    FULL="$RUN1"
    FULL_REMOVES_SAVE=yes ;;
  vantis)
    RUN1='300 control click 1
500 command 32774
800 control tab 3
1000 control click 1012
1200 control click 1
1400 control click 2'
    FULL="$RUN1"
    FULL_REMOVES_SAVE=yes ;;
  trenk2 | trenk)
    [ "$NAME" = trenk ] && WRITER_BASE=(TRENK)
    RUN1='300 control click 1
500 command 32774
700 control tab 2
800 control click 1014
900 control click 1
1100 control click 2'
    FULL="${RUN1/1014/1015}" ;;
  dorva | pelim)
    # The sheet's first save page: DORVA's second slot button, PELIM's first.
    slot=1011
    [ "$NAME" = pelim ] && slot=1010
    RUN1="300 control click 1
500 command 32774
700 control click $slot
800 control click 1
900 control click 2"
    FULL="${RUN1/control click $slot/control click $((slot + 1))}" ;;
  *) fail "no row for $NAME"; finish ;;
esac
SAV="$BASE.SAV" SUF="$BASE.SUF"
printf '%s\n' "$RUN1" >"$WORK/run1.txt"
printf '%s\n' "$FULL" >"$WORK/full.txt"

# make FOLDER: the program's hostile game with the companion programs its
# scenarios may start.
make() {
  "$GAME_WRITER" "$KIND" "$1" "${WRITER_BASE[@]}" || fail "the game writer failed"
  programs "$1" first second never loadok loadbad
}
# run FOLDER INPUT ERR: the program on the folder to its end.
run() {
  timeout 120 "$PROG" --headless --max-ms 20000 --input "$2" "$1" 2>"$3"
  expect_status 0 $? "the run on $(basename "$1")"
}
saved() { grep -q 'セーブに失敗しました。' "$1" || fail "$2: no save failure message: $(head -c 600 "$1")"; }

# Links out of the folder.
game="$WORK/links"
out="$WORK/outside"
make "$game"
mkdir -p "$out/pictures"
printf 'the player'"'"'s own file\n' >"$out/save.txt"
printf '[mine]\nkeep=1\n' >"$out/setup.txt"
printf 'a temporary of mine\n' >"$out/tmp.txt"
printf 'a picture of mine' >"$out/pictures/mine.bmp"
rm -rf "$game/$SAV" "$game/$SUF" "$game/BMP"
ln -s "$out/save.txt" "$game/$SAV"
ln -s "$out/setup.txt" "$game/$SUF"
ln -s "$out/pictures" "$game/BMP"
ln -s "$out/tmp.txt" "$game/$SUF.tmp"
ln -s "$out/tmp.txt" "$game/SAVE.TMP"
cp -r "$out" "$WORK/outside.before"
run "$game" "$WORK/run1.txt" "$WORK/links.err"
diff -r "$WORK/outside.before" "$out" >/dev/null || fail "links: a file outside the folder changed: $(diff -r "$WORK/outside.before" "$out" | head -5)"
err="$WORK/links.err"
grep -q "the setup file .*$SUF is a symbolic link out of the game folder: not read" "$err" ||
  fail "links: the setup file's link was not told: $(head -c 600 "$err")"
grep -q "$SUF was a symbolic link: replaced by a file of its own" "$err" ||
  fail "links: the setup file's replacement was not told: $(head -c 600 "$err")"
[ -f "$game/$SUF" ] && [ ! -L "$game/$SUF" ] || fail "links: the setup file is not a file of the program's own"
case "$NAME" in
  dorva | pelim)
    grep -q "$SAV was a symbolic link: replaced by a file of its own" "$err" ||
      fail "links: the container's replacement was not told: $(head -c 600 "$err")"
    [ -f "$game/$SAV" ] && [ ! -L "$game/$SAV" ] || fail "links: the container is not a file of its own" ;;
  *)
    saved "$err" links
    [ -L "$game/$SAV" ] || fail "links: the save file's link is gone" ;;
esac
if [ "$SCREEN_IMAGE" = yes ]; then
  grep -q 'lies in a folder that is a link out of the game folder; nothing written' "$err" ||
    fail "links: the screen image's refusal was not told: $(head -c 600 "$err")"
fi

# A protected save file.
game="$WORK/protected"
make "$game"
run "$game" "$WORK/run1.txt" "$WORK/first.err"
[ -s "$game/$SAV" ] || fail "protected: the first run made no save file"
chmod 0444 "$game/$SAV"
cp "$game/$SAV" "$WORK/protected.before"
run "$game" "$WORK/run1.txt" "$WORK/protected.err"
cmp -s "$WORK/protected.before" "$game/$SAV" || fail "protected: the save file changed"
[ "$(stat -c %a "$game/$SAV")" = 444 ] || fail "protected: the save file's mode is $(stat -c %a "$game/$SAV")"
saved "$WORK/protected.err" protected
# (DORVA's and PELIM's op 73 writes nothing when the value it stores is
# already there, as it is here.)
case "$NAME" in
  dorva | pelim) ;;
  *)
    grep -q 'フラグ・変数の保存に失敗しました。' "$WORK/protected.err" ||
      fail "protected: op 73's failure was not told: $(head -c 600 "$WORK/protected.err")" ;;
esac
ls "$game" | grep -qi -e '\.tmp$' && fail "protected: a temporary was left: $(ls "$game")"

# A full disk.
disk="$WORK/disk"
mkdir -p "$disk"
if mount -t tmpfs -o size=8m tmpfs "$disk" 2>"$WORK/mount.err"; then
  trap 'umount "$disk" 2>/dev/null' EXIT
  game="$disk/game"
  make "$game"
  run "$game" "$WORK/run1.txt" "$WORK/roomy.err"
  [ "$FULL_REMOVES_SAVE" = yes ] && rm -f "$game/$SAV"
  [ -e "$game/$SAV" ] && cp "$game/$SAV" "$WORK/full.before"
  # Whole pages first, then what is left byte by byte.
  dd if=/dev/zero of="$disk/fill" bs=4096 2>/dev/null
  dd if=/dev/zero of="$disk/fill2" bs=1 2>/dev/null
  run "$game" "$WORK/full.txt" "$WORK/full.err"
  if [ "$FULL_REMOVES_SAVE" = yes ]; then
    [ -e "$game/$SAV" ] && fail "full: a save file was left where there was none ($(stat -c %s "$game/$SAV") bytes)"
  else
    cmp -s "$WORK/full.before" "$game/$SAV" ||
      fail "full: the save file changed ($(stat -c %s "$WORK/full.before") -> $(stat -c %s "$game/$SAV") bytes)"
  fi
  saved "$WORK/full.err" full
  ls "$game" | grep -qi -e '\.tmp$' && fail "full: a temporary was left: $(ls "$game")"
  umount "$disk"
  trap - EXIT
else
  echo "full: no tmpfs could be mounted here ($(cat "$WORK/mount.err")): skipped; the fault layer's tests show it"
fi
finish
