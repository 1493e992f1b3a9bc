# SORBE's item popup on its "popup" game: the script sets the popup up with
# its skin and icon sheet and awaits the pick; the screen shows the skin
# over the game picture with the icons in their normal column; a click on
# item 2 stores 2 (the script takes its branch: STEP1 runs) and the screen
# then shows item 2 highlighted.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_sorbe_popup"
game="$WORK/game"
"$GAME_WRITER" popup "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
cat >"$WORK/input.txt" <<IN
900 move 264 180
1000 shot $WORK/before.bmp
1100 click 264 180
1300 shot $WORK/after.bmp
IN
timeout 300 "$PROG" --headless --max-ms 20000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the popup game to its end"
[ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "the pick of item 2 did not reach the script"
"$CHECK" "$WORK/before.bmp" -1 >"$WORK/before.txt" || fail "the screen before the pick: $(cat "$WORK/before.txt")"
"$CHECK" "$WORK/after.bmp" 2 >"$WORK/after.txt" || fail "the screen after the pick: $(cat "$WORK/after.txt")"
finish
