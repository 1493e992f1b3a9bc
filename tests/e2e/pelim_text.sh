# PELIM's message windows and layer text on the "textrules" game (fixtures/
# pelim_game_writer.h): the text to the closed window 1 is dropped and its
# click wait never holds the script, so window 0 has typed its first page
# before any click; "A", backslash, "B" is drawn as three characters, the
# backslash in its full-width form, both by op 91 on layer 0 and in the
# window (the same pixels as the text written with that form, not those of
# "AB"); a click on the second of three answers stores 1 and the script
# goes on to its end (exit 0).
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" textrules "$game" || fail "the game writer failed"
for n in closed r0 r1 r2 rx done; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
{
  echo "1500 shot $WORK/page1.bmp"
  echo "1600 click 320 400"
  echo "2100 shot $WORK/page2.bmp"
  echo "2200 click 320 400"
  echo "2700 shot $WORK/page3.bmp"
  echo "2800 click 320 400"
  echo "3300 click 200 398"
} >"$WORK/input.txt"
timeout 120 "$PROG" --headless --max-ms 6000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the textrules game"
expect_quiet "$WORK/err.txt"
got=$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)
[ "$got" = "closed r1 done " ] || fail "the steps were '$got'"
for f in page1 page2 page3; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
# An area's pixels as one signature, and the share of its lit pixels.
sig() { convert "$1" -crop "$2" +repage -format '%#' info:; }
lit() { convert "$1" -crop "$2" +repage -fill black -opaque "$3" -threshold 0 -format '%[fx:mean]' info:; }
window=640x140+0+340
awk -v a="$(lit "$WORK/page1.bmp" "$window" '#203040')" 'BEGIN { exit !(a + 0 > 0.002) }' ||
  fail "window 0 had typed nothing before the first click (the closed window's text held the script)"
[ "$(sig "$WORK/page1.bmp" "$window")" = "$(sig "$WORK/page2.bmp" "$window")" ] ||
  fail "the window's backslash is not its full-width form"
[ "$(sig "$WORK/page1.bmp" "$window")" != "$(sig "$WORK/page3.bmp" "$window")" ] ||
  fail "the window's backslash escaped the B"
# Op 91's three rows on layer 0 (y 20, 80, 140).
row() { echo "600x56+10+$(($1 - 4))"; }
awk -v a="$(lit "$WORK/page1.bmp" "$(row 20)" black)" 'BEGIN { exit !(a + 0 > 0.002) }' || fail "op 91 drew nothing"
[ "$(sig "$WORK/page1.bmp" "$(row 20)")" = "$(sig "$WORK/page1.bmp" "$(row 80)")" ] ||
  fail "op 91's backslash is not its full-width form"
[ "$(sig "$WORK/page1.bmp" "$(row 20)")" != "$(sig "$WORK/page1.bmp" "$(row 140)")" ] ||
  fail "op 91's backslash escaped the B"
finish
