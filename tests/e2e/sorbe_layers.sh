# SORBE's layers on its "layers" game: a format-2 picture is refused with
# its message, the format-1 picture shows on layer 0 with op 91's coded text
# over it (the characters drawn one by one in the pinned font), op 99 shakes
# it 4 pixels left and right with the uncovered columns black, the screen is
# whole again after the last step, and the script goes on to its end.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_sorbe_shot"
game="$WORK/game"
"$GAME_WRITER" layers "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
{
  echo "500 shot $WORK/text.bmp"
  for t in $(seq 1000 10 1350); do echo "$t shot $WORK/shake_$t.bmp"; done
  echo "1700 shot $WORK/after.bmp"
} >"$WORK/input.txt"
timeout 300 "$PROG" --headless --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the layers game to its end"
[ "$(grep -c . "$WORK/err.txt")" = 1 ] && grep -q 'F2 の読み込みに失敗しました。' "$WORK/err.txt" ||
  fail "wanted the format-2 picture's refusal alone: $(cat "$WORK/err.txt")"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "the script did not go on after the shake"

"$CHECK" text "$WORK/text.bmp" >"$WORK/text.txt" || fail "the text screen: $(cat "$WORK/text.txt")"
"$CHECK" shake "$WORK"/shake_*.bmp >"$WORK/shake.txt" || fail "a shake step: $(grep -v '^whole\|^left\|^right' "$WORK/shake.txt")"
grep -qx left "$WORK/shake.txt" || fail "no step moved the screen left"
grep -qx right "$WORK/shake.txt" || fail "no step moved the screen right"
# The steps: whole, then left and right by turns, then whole again.
steps=$(uniq "$WORK/shake.txt" | tr '\n' ' ')
[ "$steps" = "whole left right left right left whole " ] || fail "the shake's steps: $steps"
"$CHECK" text "$WORK/after.bmp" >"$WORK/after.txt" || fail "the screen after the shake: $(cat "$WORK/after.txt")"
finish
