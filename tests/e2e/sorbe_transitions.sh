# SORBE's transitions on its "transitions" game: op 87's cross-fade (effect
# byte 19) over 330 ms and its 0 ms form leave the old picture with the two
# new rectangles; op 96 with a missing rule shows no message and changes
# nothing, with 0 ms does nothing, and over -300 ms brings the last picture
# whole; a minute's cross-fade ends at a held Ctrl with its final picture
# (without the skip the run would pass its --max-ms before the script's
# end); the script goes on to its end.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" write "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
printf '1000 shot %s\n2600 shot %s\n2900 hold ctrl\n3000 release ctrl\n3600 shot %s\n' \
  "$WORK/faded.bmp" "$WORK/ruled.bmp" "$WORK/skipped.bmp" >"$WORK/input.txt"
timeout 300 "$PROG" --headless --max-ms 20000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the transitions game to its end"
[ -s "$WORK/err.txt" ] && fail "wanted no message: $(cat "$WORK/err.txt")"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "the script did not go on after the transitions"
"$GAME_WRITER" check faded "$WORK/faded.bmp" || fail "the screen after the cross-fades"
"$GAME_WRITER" check ruled "$WORK/ruled.bmp" || fail "the screen after the rule transitions"
"$GAME_WRITER" check skipped "$WORK/skipped.bmp" || fail "the screen after the skipped cross-fade"
finish
