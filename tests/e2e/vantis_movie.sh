# VANTIS's movie window on its "movie" game: op 243 plays "CLIP" (made here
# by ffmpeg, two seconds of colour bars with a tone) at (80, 60, 480, 360)
# and the script waits; the movie's picture is in that rectangle. At the
# movie's end the window's stop notice ends the wait and STEP1 runs; a left
# click during the movie ends it at once. A movie that is not there is
# reported with its path and stops the script.
source "$(dirname "$0")/lib.sh"
command -v ffmpeg >/dev/null || fail "ffmpeg is needed to make the test movie"
step1() { printf '#!/bin/sh\necho step1 >>log.txt\n' >"$1/step1" && chmod +x "$1/step1"; }

game="$WORK/game"
"$GAME_WRITER" movie "$game" || fail "the game writer failed"
step1 "$game"
ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=2" -f lavfi -i "sine=frequency=440:duration=2" \
  -c:v mpeg4 -q:v 4 -c:a pcm_s16le -ar 22050 -ac 2 "$game/CLIP.AVI" || fail "ffmpeg made no movie"

# During the movie: the script waits, the picture fills the rectangle.
printf '1000 shot %s\n' "$WORK/during.bmp" >"$WORK/during.txt"
timeout 120 "$PROG" --headless --max-ms 1500 --input "$WORK/during.txt" "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the movie game stopped during the movie"
grep -q . "$WORK/err1.txt" && fail "unexpected output: $(head -5 "$WORK/err1.txt")"
[ -e "$game/log.txt" ] && fail "the script went on during the movie"
[ -s "$WORK/during.bmp" ] || fail "no screen during the movie"
# The screen outside the rectangle is the game's (black); inside it the bars.
python3 - "$WORK/during.bmp" <<'PY' || fail "the movie is not shown in its rectangle"
import struct, sys
b = open(sys.argv[1], 'rb').read()
off, w, h, bpp = struct.unpack_from('<I', b, 10)[0], *struct.unpack_from('<ii', b, 18), struct.unpack_from('<H', b, 28)[0]
step, row = bpp // 8, (w * bpp // 8 + 3) & ~3
def px(x, y):
    yy = h - 1 - y if h > 0 else y
    return tuple(b[off + yy * row + x * step: off + yy * row + x * step + 3])
inside = [px(x, y) for x in range(100, 540, 40) for y in range(80, 400, 40)]
outside = [px(x, y) for x in (10, 630) for y in (10, 240, 470)]
if len(set(inside)) < 3: sys.exit("the rectangle holds %s" % set(inside))
if any(p != outside[0] for p in outside): sys.exit("outside differs: %s" % outside)
PY

# To its end: the stop notice ends the wait and the script goes on.
rm -f "$game/log.txt"
timeout 120 "$PROG" --headless --max-ms 4000 "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the movie game to after the movie"
grep -q . "$WORK/err2.txt" && fail "unexpected output: $(head -5 "$WORK/err2.txt")"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "the movie's end did not end the wait"

# A left click during the movie ends it at once.
rm -f "$game/log.txt"
printf '500 click 300 300\n' >"$WORK/click.txt"
timeout 120 "$PROG" --headless --max-ms 1200 --input "$WORK/click.txt" "$game" 2>"$WORK/err3.txt"
expect_status 0 $? "the movie game with a click"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "the click did not end the movie"

# A missing movie: its message with the path, the script stopped.
missing="$WORK/missing"
"$GAME_WRITER" movie-missing "$missing" || fail "the game writer failed for the missing movie"
step1 "$missing"
timeout 120 "$PROG" --headless --max-ms 3000 "$missing" 2>"$WORK/err4.txt"
grep -q 'NONE.AVI の再生に失敗しました。' "$WORK/err4.txt" || fail "no failure message: $(cat "$WORK/err4.txt")"
[ -e "$missing/log.txt" ] && fail "the script went on after the failed movie"
finish
