# TRENK2 and TRENK (one program built twice) on their fixture games: each
# runs START to op 0 and ends with status 0, writes "UserSetup" and "WndPos"
# back into its own setup file (the rest kept byte for byte) and opens its
# own save file; a link to the program under a third name reads that name's
# setup file; a binary setup file is refused and left as it was; without
# "GGD" the program ends with its message and status 1.
# $4: the TRENK program.
source "$(dirname "$0")/lib.sh"
TRENK="$4"
without_settings() { grep -av '^UserSetup=\|^WndPos=' "$1"; }

run_game() {  # run_game PROGRAM BASE: the timer game under the setup file BASE.SUF
  local prog="$1" base="$2" game="$WORK/game_$2"
  "$GAME_WRITER" timer "$game" "$base" || fail "the game writer failed for $base"
  cp "$game/$base.SUF" "$WORK/$base.orig"
  timeout 120 "$prog" --headless "$game" 2>"$WORK/err_$base.txt"
  expect_status 0 $? "$base: the timer game to its end"
  grep -q . "$WORK/err_$base.txt" && fail "$base: unexpected output: $(cat "$WORK/err_$base.txt")"
  grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/$base.SUF" ||
    fail "$base: UserSetup not written back: $(cat -A "$game/$base.SUF")"
  grep -q $'^WndPos=[-0-9]*,[-0-9]*\r$' "$game/$base.SUF" || fail "$base: WndPos not written: $(cat -A "$game/$base.SUF")"
  cmp -s <(without_settings "$WORK/$base.orig") <(without_settings "$game/$base.SUF") ||
    fail "$base: the other lines changed: $(cat -A "$game/$base.SUF")"
  [ -s "$game/$base.SAV" ] || fail "$base: its save file $base.SAV was not opened"
  # A new system save file: the 3344-byte header and 33 entries of 64 bytes.
  [ "$(stat -c %s "$game/$base.SAV" 2>/dev/null)" = 5456 ] ||
    fail "$base: the new save file has $(stat -c %s "$game/$base.SAV" 2>/dev/null) bytes, not 5456"
  local other
  for other in TRENK2 TRENK KOLVEN; do
    [ "$other" = "$base" ] && continue
    [ -e "$game/$other.SUF" ] && fail "$base: wrote $other.SUF"
    [ -e "$game/$other.SAV" ] && fail "$base: wrote $other.SAV"
  done
}
run_game "$PROG" TRENK2
run_game "$TRENK" TRENK

# A link under a third name reads that name's setup file.
ln -s "$(readlink -f "$PROG")" "$WORK/Sidegame"
run_game "$WORK/Sidegame" SIDEGAME

game="$WORK/game_TRENK2"
# A setup file that is not text is refused and left untouched.
cp "$game/TRENK2.SUF" "$WORK/setup.kept"
printf 'BIN\000\001\002\377' >"$game/TRENK2.SUF"
cp "$game/TRENK2.SUF" "$WORK/binary.orig"
timeout 60 "$PROG" --headless "$game" 2>"$WORK/err_binary.txt"
expect_status 1 $? "a binary setup file"
cmp -s "$WORK/binary.orig" "$game/TRENK2.SUF" || fail "the binary setup file was changed"
grep -q 'TRENK2.SUF が使用できません。' "$WORK/err_binary.txt" || fail "no refusal message: $(cat "$WORK/err_binary.txt")"

# Without "GGD" the program stops at start with its message.
cp "$WORK/setup.kept" "$game/TRENK2.SUF"
rm -rf "$game/GGD"
timeout 60 "$PROG" --headless --max-ms 100 "$game" 2>"$WORK/err_ggd.txt"
expect_status 1 $? "no image set"
grep -q '連結ファイル GGD が使用できません。' "$WORK/err_ggd.txt" || fail "no GGD message: $(cat "$WORK/err_ggd.txt")"
finish
