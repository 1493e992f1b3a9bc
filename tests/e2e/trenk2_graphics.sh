# TRENK2's own transitions through the real program: the fixture scene,
# composed on a hidden layer, is brought onto the shown black layer by the
# mosaic (effect 12) and by the stripes (effect 14, 32 columns a stripe);
# each ends on the new picture (KOLVEN's effect 12 would end black), so the
# screenshot's pixels are the composed scene.
source "$(dirname "$0")/lib.sh"
for kind in scene_mosaic scene_stripes; do
  game="$WORK/game_$kind"
  "$GAME_WRITER" "$kind" "$game" || fail "the game writer failed for $kind"
  "$PROG" --headless --max-ms 3000 --screenshot "$WORK/$kind.bmp" "$game" 2>"$WORK/err_$kind.txt"
  expect_status 0 $? "$kind"
  grep -q . "$WORK/err_$kind.txt" && fail "$kind: unexpected output: $(cat "$WORK/err_$kind.txt")"
  [ -f "$WORK/$kind.bmp" ] || fail "$kind: no screenshot"
  tail -c 921600 "$WORK/$kind.bmp" >"$WORK/$kind.rows"
  cmp -s "$WORK/$kind.rows" "$game/expected.rows" ||
    fail "$kind: the screen is not the scene: $(cmp "$WORK/$kind.rows" "$game/expected.rows" | head -1)"
done
finish
