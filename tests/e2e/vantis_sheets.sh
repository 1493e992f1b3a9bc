# VANTIS's sheets on its "datasheet" game. The menu's SAVE (command 32774)
# opens "データ" on its save pages; the second tab's third slot button
# (file slot 12) and OK write the record into the new "VANTIS.SAV" with the
# script's variable 5 (1234) and keep the sheet open; Cancel closes it. After the script set the variable to 3, the
# menu's LOAD (32773) on the same tab and slot loads the record; the sheet
# ends with 10 and "LOAD" runs on the restored variable (1234: it starts STEP1). The menu's Properties
# (32775) opens the settings sheet: the text-only radio and OK turn the
# voice off, which "UserSetup" in "VANTIS.SUF" shows at the exit.
source "$(dirname "$0")/lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

game="$WORK/game"
"$GAME_WRITER" datasheet "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1" && chmod +x "$game/step1"
cat >"$WORK/input" <<'LINES'
500 command 32774
800 control tab 1
1000 control click 1012
1200 control click 1
1400 control click 2
3000 command 32773
3300 control tab 1
3500 control click 1012
3700 control click 1
4500 command 32775
4800 control click 1043
5000 control click 1
LINES
timeout 120 "$PROG" --headless --max-ms 6000 --input "$WORK/input" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the datasheet game"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(head -5 "$WORK/err.txt")"
sav="$game/VANTIS.SAV"
[ -f "$sav" ] || fail "no save file"
# 32 header entries, then 30 slots of 59016 bytes; only slot 12 is used.
[ "$(stat -c %s "$sav")" = $((128 + 30 * 59016)) ] || fail "the save file has $(stat -c %s "$sav") bytes"
[ "$(u32 "$sav" $((4 * 12)))" = $((128 + 12 * 59016)) ] || fail "slot 12 at $(u32 "$sav" $((4 * 12)))"
for s in 0 2 11 13 29; do
  [ "$(u32 "$sav" $((4 * s)))" = 0 ] || fail "slot $s is used"
done
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "LOAD did not run after the load"
grep -q $'^UserSetup=0,0,1,1,128,128,128,3,1\r$' "$game/VANTIS.SUF" ||
  fail "the voice was not turned off: $(cat -A "$game/VANTIS.SUF")"
finish
