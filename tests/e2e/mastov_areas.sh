# MASTOV's click areas on op 133's wait: a right click does not end a wait
# without the right button; a left click ends it with the area under the
# pointer and button 1; a right click ends a wait with the right button
# with -1; Enter's press ends one at (0, 0) with button 1. The game checks
# each answer itself and starts DONE at its end (FAILn for a wrong one).
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" areas "$game" || fail "the game writer failed"
for n in done fail1 fail2 fail3; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
printf '%s' $'3000 rclick 350 150\n3300 click 350 150\n3600 rclick 150 150\n3900 key ENTER\n' >"$WORK/input.txt"
timeout 120 "$PROG" --headless --max-ms 20000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the area game to its end"
expect_quiet "$WORK/err.txt"
got=$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')
[ "$got" = "done " ] || fail "the programs started were '${got}', wanted 'done '"
finish
