# TRENK2's save/load sheet on its "datasheet" game, driven by control id.
# The menu's SAVE (32774) opens the save pages; the third tab is page 2,
# its fifth button slot 4: OK writes file slot 24 (the time, the bitmap
# header, the 240 x 180 thumbnail of the screen shown, the save information
# "SHEET", the flags, variable 5 = 1234, 48 zeros) and the sheet stays open
# until Cancel. The script then sets variable 5 to 3; the menu's LOAD
# (32773) offers page 2 with the slot's caption, time and information; OK
# loads it, the sheet ends, the windows and channels are reset and "LOAD"
# runs on the restored state: it stores variable 5 (1234) at position 0 of
# the persistent variable record and the run ends with status 0.
# A second run on that file with slot 24's record cut: the load shows its
# failure message, the sheet stays open until Cancel, nothing is applied and
# START goes on to store its own 3.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shot_lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
u8s() { od -An -tu1 -j "$2" -N3 "$1" | awk '{printf "%02X%02X%02X\n", $3, $2, $1}'; }

game="$WORK/game"
"$GAME_WRITER" datasheet "$game" || fail "the game writer failed"
cat >"$WORK/input" <<'LINES'
300 shot $SHOT
500 command 32774
700 control tab 2
800 control click 1014
900 control click 1
1000 control click 1014
1100 control click 2
3000 command 32773
3200 control tab 2
3300 control click 1014
3400 control click 1
LINES
sed -i "s|\$SHOT|$WORK/screen.bmp|" "$WORK/input"
timeout 120 "$PROG" --headless --max-ms 60000 --input "$WORK/input" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the datasheet game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(head -5 "$WORK/err.txt")"
sav="$game/TRENK2.SAV"
[ -f "$sav" ] || fail "no save file"
[ "$(u32 "$sav" 0)" = 5456 ] && [ "$(u32 "$sav" 4)" = 33 ] || fail "the header's counts"
at="$(u32 "$sav" $((3344 + 64 * 24)))"
[ "$at" -ge 5456 ] || fail "slot 24 has no record ($at)"
for s in 0 4 14 20 23 25 29; do
  [ "$(u32 "$sav" $((3344 + 64 * s)))" = 0 ] || fail "slot $s is used"
done
# The record: its time's year, the bitmap header, the information, variable
# 5 after the 256 flag bytes, the 48 reserved bytes at its end.
[ "$(od -An -tu2 -j "$at" -N2 "$sav" | tr -d ' ')" -ge 2000 ] || fail "the record's save time"
[ "$(u32 "$sav" $((at + 16)))" = 40 ] && [ "$(u32 "$sav" $((at + 20)))" = 240 ] &&
  [ "$(u32 "$sav" $((at + 24)))" = $((4294967296 - 180)) ] || fail "the record's bitmap header"
info=$((at + 16 + 40 + 240 * 180 * 3))
[ "$(dd if="$sav" bs=1 skip=$info count=5 2>/dev/null)" = SHEET ] || fail "the record's save information"
[ "$(u32 "$sav" $((info + 160 + 256 + 4 * 5)))" = 1234 ] || fail "the record's variable 5"
[ "$(od -An -tu1 -v -j $((info + 160 + 256 + 4 * 2048)) -N48 "$sav" | tr -s ' \n' ' ' | tr -d ' 0')" = "" ] ||
  fail "the record's reserved bytes"
# The thumbnail is the screen shown, taken at every (640 / 240, 480 / 180)th pixel.
[ -f "$WORK/screen.bmp" ] || fail "no screen shot"
[ "$(pixel screen 320 240)" != 000000 ] || fail "the screen shown is black"
for xy in "0 0" "239 179" "120 90" "37 150" "200 3"; do
  set -- $xy
  got="$(u8s "$sav" $((at + 56 + ($2 * 240 + $1) * 3)))"
  want="$(pixel screen $(($1 * 640 / 240)) $(($2 * 480 / 180)))"
  [ "$got" = "$want" ] || fail "thumbnail ($1, $2) $got, the screen $want"
done
vars="$(u32 "$sav" $((3344 + 64 * 31)))"
[ "$vars" -gt "$at" ] || fail "the persistent variable record at $vars"
[ "$(u32 "$sav" $((vars + 4)))" = 1234 ] || fail "LOAD stored $(u32 "$sav" $((vars + 4))), not the loaded 1234"

# The damaged record: cut inside its flags; the persistent records' entries cleared.
truncate -s $((info + 160 + 100)) "$sav"
printf '\0\0\0\0' | dd of="$sav" bs=1 seek=$((3344 + 64 * 30)) conv=notrunc 2>/dev/null
printf '\0\0\0\0' | dd of="$sav" bs=1 seek=$((3344 + 64 * 31)) conv=notrunc 2>/dev/null
cat >"$WORK/input2" <<'LINES'
500 command 32773
700 control tab 2
800 control click 1014
900 control click 1
1200 control click 2
LINES
timeout 120 "$PROG" --headless --max-ms 60000 --input "$WORK/input2" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the datasheet game with a damaged slot"
[ "$(cat "$WORK/err2.txt")" = "[fixture-trenk2-datasheet] セーブデータの読み込みに失敗しました。" ] ||
  fail "the failed load's message: $(cat "$WORK/err2.txt")"
vars="$(u32 "$sav" $((3344 + 64 * 31)))"
[ "$(u32 "$sav" $((vars + 4)))" = 3 ] || fail "after the failed load START stored $(u32 "$sav" $((vars + 4))), not 3"
finish
