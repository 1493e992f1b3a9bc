# MASTOV's title screen through op 233 on the fixture's art: item 2 writes 2
# into the variable (program TWO); the second title ignores F4 without a
# quick save and asks the window's close question over itself, whose right
# click says no; item 0 closes it (TITLE2). The script's end asks again:
# no brings the question back, yes ends the program with status 0.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" title "$game" || fail "the game writer failed"
for n in ZERO TWO TITLE2; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
# Title items at x 40-200, y 200 + 50 i; yes at 200-300 x 255-285.
cat >"$WORK/input.txt" <<'IN'
3000 down left 120 320
3050 up left 120 320
5000 keydown f4
5050 keyup f4
5500 close
6000 down right 320 240
6050 up right 320 240
6500 down left 120 220
6550 up left 120 220
7500 down right 320 240
7550 up right 320 240
8500 down left 250 270
8550 up left 250 270
IN
timeout 120 "$PROG" --headless --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the run"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "TWO TITLE2 " ] || fail "programs run: $(cat "$game/log.txt" 2>/dev/null)"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
finish
