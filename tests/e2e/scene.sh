# A fixture game composes a scene on layer 0 (a background, a character with
# transparency drawn over it at an offset) and shows it: the screenshot's
# pixels are the picture the game writer composed from the same images.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" scene "$game" || fail "the game writer failed"
"$PROG" --headless --max-ms 3000 --screenshot "$WORK/shot.bmp" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the scene game"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
[ -f "$WORK/shot.bmp" ] || fail "no screenshot"
tail -c 921600 "$WORK/shot.bmp" >"$WORK/shot.rows"
cmp -s "$WORK/shot.rows" "$game/expected.rows" || fail "the screen differs from the composed scene: $(cmp "$WORK/shot.rows" "$game/expected.rows" | head -1)"

# Layers are made when used: the scene (layers 0 to 3) keeps the process
# under 100 MB resident. Read while it runs (it waits for a click).
if [ "${VN_MEASURES_MEMORY:-0}" = 1 ]; then
  "$PROG" --headless --max-ms 600000 "$game" 2>/dev/null &
  pid=$!
  peak=0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.3
    kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$kb" ] && [ "$kb" -gt "$peak" ] && peak=$kb
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "peak resident: ${peak} KB"
  [ "$peak" -gt 0 ] || fail "no resident size read"
  [ "$peak" -lt 102400 ] || fail "the scene took ${peak} KB resident"
fi
finish
