# TRENK2's choices and history view on the "choice" game (fixtures/
# trenk2_game_writer.h): a click on the second answer stores 1, the query
# of a kept choice without a pick 254, a release with the right button held
# 255, Down (nothing lit: the answer nearest the top left), Down and Enter
# 1, Down and Enter 0; each answer's companion program logs it. The hover
# draws the answer under the pointer in the hover colours. Then three
# messages: the wheel opens the history view on its last page (the message
# before the current one, page "2/2" in its red at (464, 4)), Up shows the
# first page, End closes it and the current text is back; a click goes on.
# With CHOICE_FORM=dorva the same game runs on DORVA's message windows (its
# writer enciphers it for DORVA), the right button pressed once the third
# choice is up.
source "$(dirname "$0")/lib.sh"
if [ "${CHOICE_FORM:-}" = dorva ]; then
  third=$'3450 down right 700 470\n3550 click 200 398\n3650 up right 700 470'
else
  third=$'3200 down right 700 470\n3300 click 200 398\n3400 up right 700 470'
fi
game="$WORK/game"
"$GAME_WRITER" choice "$game" || fail "the game writer failed"
for n in r0 r1 r2 r254 r255 rx done; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
{
  echo "2500 shot $WORK/normal.bmp"
  echo "2600 move 200 398"
  echo "2700 shot $WORK/hover.bmp"
  echo "2800 click 200 398"
  echo "$third"
  echo "3800 move 5 5"
  echo "3900 key DOWN"
  echo "4000 key DOWN"
  echo "4100 key ENTER"
  echo "4500 key DOWN"
  echo "4600 key ENTER"
  echo "5100 click 320 400"
  echo "5500 click 320 400"
  echo "5900 shot $WORK/current.bmp"
  echo "6000 wheel 120 320 400"
  echo "6200 shot $WORK/last.bmp"
  echo "6300 key UP"
  echo "6500 shot $WORK/first.bmp"
  echo "6600 key END"
  echo "6800 shot $WORK/closed.bmp"
  echo "6900 click 320 400"
} >"$WORK/input.txt"
timeout 300 "$PROG" --headless --max-ms 8000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the choice game"
expect_quiet "$WORK/err.txt"
got=$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)
[ "$got" = "r1 r254 r255 r1 r0 done " ] || fail "the answers were '$got'"
for f in normal hover current last first closed; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
# The colour at a point, and the share of a colour in an area.
at() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# (The text surface is laid over the frame a shade under full strength.)
share() { convert "$1" -crop "$2" +repage -fuzz 2% -fill black +opaque "$3" -fill white -opaque "$3" -format '%[fx:mean]' info:; }
# The second answer's box (window (16, 46)-(316, 70)) at (300, 398).
[ "$(at "$WORK/normal.bmp" 300 398)" = "srgb(32,48,64)" ] || fail "the unlit answer has a box: $(at "$WORK/normal.bmp" 300 398)"
awk -v a="$(share "$WORK/hover.bmp" 1x1+300+398 navy)" 'BEGIN { exit !(a == 1) }' || fail "the lit answer's box: $(at "$WORK/hover.bmp" 300 398)"
awk -v a="$(share "$WORK/hover.bmp" 120x24+16+386 yellow)" 'BEGIN { exit !(a > 0.02) }' || fail "the lit answer is not yellow"
awk -v a="$(share "$WORK/normal.bmp" 120x24+16+386 yellow)" 'BEGIN { exit !(a == 0) }' || fail "the unlit answer is yellow"
# The page number in red at (464, 344), another on each page; the text
# back when the view closes.
page="120x24+464+344"
awk -v a="$(share "$WORK/last.bmp" $page red)" 'BEGIN { exit !(a > 0.02) }' || fail "no page number on the last page"
awk -v a="$(share "$WORK/current.bmp" $page red)" 'BEGIN { exit !(a == 0) }' || fail "a page number before the view opened"
window() { convert "$1" -crop 640x140+0+340 +repage "$2"; }
window "$WORK/current.bmp" "$WORK/current.png"
for f in last first closed; do window "$WORK/$f.bmp" "$WORK/$f.png"; done
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
differ "$WORK/current.png" "$WORK/last.png" || fail "the wheel did not open the view"
differ "$WORK/last.png" "$WORK/first.png" || fail "Up did not turn the page"
differ "$WORK/current.png" "$WORK/closed.png" && fail "End did not bring the text back"
finish
