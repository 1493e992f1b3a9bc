# MASTOV's message window through the program: the fixture game "message"
# loads the frame with its two more images and three button names (op 33),
# opens the window with its slide (op 41) and types one text at the text
# speed (op 43): yellow kana and kanji, a click wait, a new line, a number
# and a string slot. The checker composes each screen from the game's frame
# image and the same text drawn by the second branch's text drawing at the
# window's positions, and compares it byte for byte with the shot.
# Run 1 (no click): at the click wait the screen is the frame with the first
# line, the cursor is cursor file 0, and the program after the text never
# starts. Run 2: a click goes on, the whole text is on the frame and the
# script goes on to STEP1; after a click op 45 slides the window out and op
# 46 back, only in y, one after the other; after another click op 42 with
# the skip mode on closes the window at once, and STEP2 runs.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_mastov_message"
game="$WORK/game"
"$GAME_WRITER" message "$game" || fail "the game writer failed"
for step in step1 step2; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$step"
  chmod +x "$game/$step"
done

pixel() { convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6; }
# check SHOT KIND WHAT: the shot is the checker's screen of that kind.
check() {
  local out
  out=$("$CHECK" "$game" "$WORK/$1" "$2") || fail "$3: $out"
}
# slid SHOT: the y at which the checker finds the window in the shot.
slid() { "$CHECK" "$game" "$WORK/$1" slid | sed -n 's/^the window at y //p'; }

printf '2500 shot %s\n2500 cursorshot %s\n' "$WORK/wait.bmp" "$WORK/cursor.bmp" >"$WORK/input1.txt"
"$PROG" --headless --max-ms 4000 --input "$WORK/input1.txt" "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the run without a click"
expect_quiet "$WORK/err1.txt"
[ -e "$game/log.txt" ] && fail "the instruction after the text ran without a click"
check wait.bmp wait "the screen at the click wait is not the frame with the first line"
[ "$(pixel "$WORK/cursor.bmp" 16,16)" = "30C050" ] || fail "the click wait does not show cursor file 0"

# The slides take 200 ms each (effect speed 0): out from 4000, back from
# about 4200; op 42 would take as long if it slid.
{
  echo "2500 click 320 400"
  echo "3000 shot $WORK/after.bmp"
  echo "4000 click 320 400"
  for t in 4050 4150 4250 4350 4500; do echo "$t shot $WORK/slide$t.bmp"; done
  echo "5000 click 320 400"
  echo "5050 shot $WORK/closed.bmp"
} >"$WORK/input2.txt"
"$PROG" --headless --max-ms 7000 --input "$WORK/input2.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the run with clicks"
expect_quiet "$WORK/err2.txt"
[ "$(head -n 1 "$game/log.txt" 2>/dev/null)" = "step1" ] || fail "after the click the script did not go on"
check after.bmp after "the screen after the click is not the frame with the whole text"
out1=$(slid slide4050.bmp) out2=$(slid slide4150.bmp) back1=$(slid slide4250.bmp) back2=$(slid slide4350.bmp)
[ -n "$out1" ] && [ -n "$out2" ] && [ "$out1" -lt "$out2" ] ||
  fail "op 45 does not slide the window down in y alone (y $out1, then $out2)"
[ -n "$back1" ] && [ -n "$back2" ] && [ "$back1" -gt "$back2" ] ||
  fail "op 46 does not slide the window back up in y alone after op 45's slide (y $back1, then $back2)"
check slide4500.bmp after "after op 46's slide the window is not back in its place with its text"
check closed.bmp closed "op 42 while skipping does not close the window at once"
[ "$(cat "$game/log.txt" 2>/dev/null)" = "$(printf 'step1\nstep2')" ] || fail "the script did not go on to STEP2"
finish
