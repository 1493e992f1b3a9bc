# A fixture game whose START jumps, gosubs, calls a second scenario and
# returns, waits on a timer of 100 ms and ends: the program ends by itself
# with status 0 (the timer's idle calls are checked in tests/app). Between the steps the scenario starts companion programs of
# the game folder; their log shows the order and the arguments they got.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" flow "$game" || fail "the game writer failed"
# One small program under six names, in lower case: the scenario's upper-case
# names find them all the same.
for n in 1 2 3 4 5 6; do
  printf '#!/bin/sh\necho "$(basename "$0") $*" >>log.txt\n' >"$game/step$n"
  chmod +x "$game/step$n"
done

"$PROG" --headless --max-ms 60000 "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the flow game"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
expected=""
for n in 1 2 3 4 5 6; do expected="${expected}step$n /PARA 190 134 0 1 128 1 128 0x00000000"$'\n'; done
[ "$(cat "$game/log.txt" 2>/dev/null)"$'\n' = "$expected" ] || fail "the steps ran as: $(cat "$game/log.txt" 2>/dev/null)"

finish
