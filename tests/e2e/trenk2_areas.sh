# TRENK2's click areas on the "areas" game (fixtures/trenk2_game_writer.h):
# a click on area 2 stores 2 and button 2 (a left click, as Enter); Right
# from area 0 passes the switched-off area 1 by its record's alternate and
# Enter stores area 2 with 2, its release ending no later wait; Esc stores
# the area under the pointer with -1.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" areas "$game" || fail "the game writer failed"
for n in am a0 a1 a2 ax bm b0 b1 b2 bx; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
printf '1000 click 540 125\n1200 move 140 125\n1500 key right\n1700 key enter\n2200 key escape\n' >"$WORK/input.txt"
timeout 120 "$PROG" --headless --max-ms 4000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the areas game"
expect_quiet "$WORK/err.txt"
got=$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)
[ "$got" = "a2 b2 a2 b2 a0 bm " ] || fail "the areas and buttons were '$got'"
finish
