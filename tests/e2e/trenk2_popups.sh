# TRENK2's popups on the "popups" game (fixtures/trenk2_game_writer.h): the
# script prepares the item popup (skin, icons, items) and text popup 0
# (skin, wait mark, string slots) on TRENK2's popup classes and goes on to
# DONE; the popups stay off the screen, as the program never gives them a
# window.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" popups "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/done"
chmod +x "$game/done"
echo "1200 shot $WORK/screen.bmp" >"$WORK/input.txt"
timeout 120 "$PROG" --headless --max-ms 2500 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the run"
expect_quiet "$WORK/err.txt"
[ "$(cat "$game/log.txt" 2>/dev/null)" = done ] || fail "the script stopped before DONE: $(cat "$WORK/err.txt")"
[ -f "$WORK/screen.bmp" ] || fail "no shot"
pixel() { convert "$WORK/screen.bmp" -format "%[hex:p{$1}]" info: 2>/dev/null | cut -c1-6; }
for at in 100,100 150,150 290,190; do
  [ "$(pixel $at)" = 203040 ] && fail "a popup's frame is on the screen at $at"
done
finish
