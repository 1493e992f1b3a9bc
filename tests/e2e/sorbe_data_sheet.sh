# SORBE's save/load sheet on its "datasheet" game: the menu's SAVE (command
# 32774) opens the sheet, the third tab is page 2, its fifth button slot 4
# (file slot 22); OK writes the record at its place in the new "SORBE.SAV"
# with the script's variable 5 (1234) and closes the sheet. The script then
# sets the variable to 3; the menu's LOAD (32773) offers page 2 with slot 4
# chosen, OK loads it and ends the sheet with 10, and "LOAD" runs on the
# restored state: it stores variable 5 (1234 again) into the persistent
# variable section and ends the run with status 0.
source "$(dirname "$0")/lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

game="$WORK/game"
"$GAME_WRITER" datasheet "$game" || fail "the game writer failed"
# The sheet's third tab, the fifth slot button and OK, where the sheet lays them out.
cat >"$WORK/input" <<'LINES'
500 command 32774
800 click 283 80
1000 click 194 236
1200 click 267 416
3000 command 32773
3300 click 283 80
3500 click 267 416
LINES
timeout 120 "$PROG" --headless --max-ms 60000 --input "$WORK/input" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the datasheet game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(head -5 "$WORK/err.txt")"
sav="$game/SORBE.SAV"
[ -f "$sav" ] || fail "no save file"
# Slots of the stores a SORBE context starts with: 224 + 1024 / 8 + 4 x 256 bytes.
slot=$((224 + 128 + 4 * 256))
at=$((116 + 22 * slot))
[ "$(u32 "$sav" $((4 * 22)))" = "$at" ] || fail "slot 22 at $(u32 "$sav" $((4 * 22))), wanted $at"
for s in 0 4 21 23 26; do
  [ "$(u32 "$sav" $((4 * s)))" = 0 ] || fail "slot $s is used"
done
[ "$(u32 "$sav" $((at + 16 + 160 + 128 + 4 * 5)))" = 1234 ] || fail "the record's variable 5"
[ "$(u32 "$sav" $((at + 16)))" = 0 ] || fail "the record's information text"
vars="$(u32 "$sav" 112)"
[ "$vars" = $((116 + 27 * slot + 260)) ] || fail "variable section at $vars"
[ "$(u32 "$sav" $((vars + 4)))" = 1234 ] || fail "LOAD stored $(u32 "$sav" $((vars + 4))), not the loaded 1234"
finish
