# MASTOV's message window through the program: the fixture game "message"
# loads the frame with its two more images and three button names (op 33),
# opens the window with its slide (op 41) and types one text at the text
# speed (op 43): yellow kana and kanji, a click wait, a new line, a number
# and a string slot. Run 1 (no click): at the click wait the first line is
# on the frame and the second is not, the cursor is cursor file 0, and the
# program after the text never starts. Run 2: a click goes on, the second
# line is typed and the script goes on to STEP1.
# (The exact picture at the click wait, frame and characters, is composed
# and compared in the holder's unit tests.)
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" message "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"

# The share of yellow pixels in a rectangle (WxH+X+Y) of a shot.
yellow() {
  convert "$1" -crop "$2" +repage -fx 'r>0.8 && g>0.8 && b<0.4' -format '%[fx:mean]' info: 2>/dev/null || echo 0
}
pixel() { convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6; }
# The pixel within 1 of each channel of a colour (RRGGBB): drawn through an
# opaque alpha plane, a colour keeps 255/256 of itself.
near() {
  local got; got=$(pixel "$1" "$2")
  [ -n "$got" ] || return 1
  for i in 0 2 4; do
    local d=$(( 16#${got:$i:2} - 16#${3:$i:2} ))
    [ "${d#-}" -le 1 ] || return 1
  done
}
# The text area starts at (16, 16) of the window at (20, 340); lines are 20 apart.
line1=96x20+36+356
line2=160x20+36+376

printf '2500 shot %s\n2500 cursorshot %s\n' "$WORK/wait.bmp" "$WORK/cursor.bmp" >"$WORK/input1.txt"
"$PROG" --headless --max-ms 4000 --input "$WORK/input1.txt" "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the run without a click"
grep -q . "$WORK/err1.txt" && fail "unexpected output: $(cat "$WORK/err1.txt")"
[ -e "$game/log.txt" ] && fail "the instruction after the text ran without a click"
[ -f "$WORK/wait.bmp" ] || fail "no shot at the click wait"
[ "$(pixel "$WORK/wait.bmp" 5,5)" = "102030" ] || fail "the background is not layer 0's colour"
near "$WORK/wait.bmp" 22,342 406080 || fail "the frame is not at (20, 340)"
near "$WORK/wait.bmp" 18,342 102030 || fail "the frame is not at (20, 340)"
awk -v m="$(yellow "$WORK/wait.bmp" $line1)" 'BEGIN { exit !(m > 0.05) }' || fail "the first line is not typed"
awk -v m="$(yellow "$WORK/wait.bmp" $line2)" 'BEGIN { exit !(m == 0) }' || fail "the second line is typed before the click"
[ "$(pixel "$WORK/cursor.bmp" 16,16)" = "30C050" ] || fail "the click wait does not show cursor file 0"

printf '2500 click 320 400\n3000 shot %s\n' "$WORK/after.bmp" >"$WORK/input2.txt"
"$PROG" --headless --max-ms 6000 --input "$WORK/input2.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the run with a click"
grep -q . "$WORK/err2.txt" && fail "unexpected output: $(cat "$WORK/err2.txt")"
[ "$(cat "$game/log.txt" 2>/dev/null)" = "step1" ] || fail "after the click the script did not go on"
awk -v m="$(yellow "$WORK/after.bmp" $line2)" 'BEGIN { exit !(m > 0.05) }' || fail "the second line is not typed after the click"
finish
