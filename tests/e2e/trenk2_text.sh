# TRENK2's message window on the "text" game: ops 33, 32, 37 and 41 open
# window 0; op 43 types a colour code, the speaker's string slot as a
# hanging indent (code 4), a voice name (code 19), a new line, a run and a
# click wait (the settings' speed 0: each run at once). The screen stands
# still at the click wait with the wait cursor (cursor file 0, which START
# loads first) on it, and the cursor is no longer it after the click, which
# goes on: the second run and the number (code 10) are typed and the
# script goes on to STEP1; exit 0.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" text "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
# The share of the window's pixels that are not the frame's colour.
lit() { convert "$1" -crop 640x140+0+340 +repage -fill black -opaque '#203040' -threshold 0 -format '%[fx:mean]' info:; }
{
  echo "500 shot $WORK/wait1.bmp"
  echo "2000 shot $WORK/wait2.bmp"
  echo "2000 cursorshot $WORK/cursor_wait.bmp"
  echo "3000 click 320 400"
  echo "3034 shot $WORK/end.bmp"
  echo "3034 cursorshot $WORK/cursor_end.bmp"
} >"$WORK/input.txt"
timeout 300 "$PROG" --headless --max-ms 6000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the text game"
[ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
for f in wait1 wait2 end cursor_wait; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
w1=$(lit "$WORK/wait1.bmp") w2=$(lit "$WORK/wait2.bmp") end=$(lit "$WORK/end.bmp")
awk -v a="$w1" 'BEGIN { exit !(a + 0 > 0.002) }' || fail "no text typed before the click wait ($w1)"
[ "$w1" = "$w2" ] || fail "the text moved on at the click wait ($w1 -> $w2)"
awk -v a="$end" -v b="$w2" 'BEGIN { exit !(a + 0 > b + 0) }' || fail "the click did not type the rest ($w2 -> $end)"
pixel() { convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6; }
[ "$(pixel "$WORK/cursor_wait.bmp" 16,16)" = "30C050" ] || fail "the click wait does not show the wait cursor"
# A system cursor leaves no cursor shot.
[ ! -f "$WORK/cursor_end.bmp" ] || [ "$(pixel "$WORK/cursor_end.bmp" 16,16)" != "30C050" ] ||
  fail "the wait cursor stayed after the click"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "after the text the script did not go on"
finish
