# VANTIS's movie window on its "movie" game: op 243 plays "CLIP" (made here
# by ffmpeg, two seconds of colour bars with a tone) at (80, 60, 480, 360)
# and the script waits; the movie's picture is in that rectangle. At the
# movie's end the window's stop notice ends the wait and STEP1 runs; a left
# click during the movie ends it at once. A movie that is not there, is not
# a movie or is named with a folder part is reported with its path and stops
# the script; one with another extension plays. The movie's sound level
# follows the music volume; focus lost pauses it; the title, the quit, the
# data sheet's save and load and the settings sheet during it; the sound
# manager made again after it; the movie over an open text popup, frame
# for frame as ffmpeg decodes it.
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

# The movie's sound level in the captured output follows the music volume
# (255 -> 1000, 128 -> 501 thousandths of the movie's own, music off -> 0),
# against ffmpeg's decode of the movie's sound, within 1%.
ffmpeg -v error -y -i "$game/CLIP.AVI" -vn -f s16le -ac 2 -ar 44100 "$WORK/clip.raw" || fail "ffmpeg decoded nothing"
cp "$game/VANTIS.SUF" "$WORK/suf.bak"
for c in '1,255,1000' '1,128,501' '0,255,0'; do
  IFS=, read -r on volume want <<<"$c"
  sed -e "/^UserSetup=/d" -e "s/^Note=kept\r\$/Note=kept\r\nUserSetup=0,1,1,$on,128,128,$volume,3,1\r/" "$WORK/suf.bak" >"$game/VANTIS.SUF"
  timeout 120 "$PROG" --headless --max-ms 1600 --audio-out "$WORK/level.wav" "$game" 2>"$WORK/level.err"
  expect_status 0 $? "the movie at volume $volume (music $on)"
  python3 - "$WORK/level.wav" "$WORK/clip.raw" "$want" <<'PY' || fail "the movie's level at volume $volume (music $on)"
import math, struct, sys, wave
w = wave.open(sys.argv[1]); r, c, n = w.getframerate(), w.getnchannels(), w.getnframes()
s = struct.unpack('<%dh' % (n * c), w.readframes(n))[int(0.5 * r) * c:int(1.5 * r) * c]
raw = open(sys.argv[2], 'rb').read()
t = struct.unpack('<%dh' % (len(raw) // 2), raw)[44100 * 2 // 2:44100 * 2 * 3 // 2]
rms = lambda v: math.sqrt(sum(x * x for x in v) / max(1, len(v)))
ratio, want = rms(s) / rms(t), int(sys.argv[3]) / 1000
if abs(ratio - want) > 0.01 * max(want, 0.001): sys.exit("level %.4f of the movie's, wanted %.3f" % (ratio, want))
PY
done
cp "$WORK/suf.bak" "$game/VANTIS.SUF"

# More names that fail: a text file named "CLIP.AVI", a name with a folder
# part, one with "..": each the message with its path, the script stopped,
# the program ending as it should. "CLIP.MPG" is taken as it is and plays.
n=0
for c in 'CLIP|CLIP.AVI|text' '..\CLIP|..\CLIP.AVI|' 'A/B|A/B.AVI|'; do
  IFS='|' read -r name shown text <<<"$c"
  n=$((n + 1)); g="$WORK/bad$n"
  "$GAME_WRITER" "movie=$name" "$g" || fail "the game writer failed for $name"
  step1 "$g"
  [ -n "$text" ] && printf 'not a movie at all\n' >"$g/CLIP.AVI"
  timeout 120 "$PROG" --headless --max-ms 3000 "$g" 2>"$WORK/bad$n.txt"
  expect_status 0 $? "the movie $name"
  grep -qF "$shown の再生に失敗しました。" "$WORK/bad$n.txt" || fail "$name: no failure message: $(cat "$WORK/bad$n.txt")"
  [ -e "$g/log.txt" ] && fail "$name: the script went on"
done
mpg="$WORK/mpg"
"$GAME_WRITER" "movie=CLIP.MPG" "$mpg" || fail "the game writer failed for CLIP.MPG"
step1 "$mpg"
cp "$game/CLIP.AVI" "$mpg/CLIP.MPG"
timeout 120 "$PROG" --headless --max-ms 1500 "$mpg" 2>"$WORK/mpg1.txt"
grep -q . "$WORK/mpg1.txt" && fail "CLIP.MPG: unexpected output: $(head -5 "$WORK/mpg1.txt")"
[ -e "$mpg/log.txt" ] && fail "CLIP.MPG: the script did not wait for the movie"
timeout 120 "$PROG" --headless --max-ms 4000 "$mpg" 2>"$WORK/mpg2.txt"
[ "$(cat "$mpg/log.txt" 2>/dev/null)" = step1 ] || fail "CLIP.MPG did not play to its end"

# Focus lost during the movie pauses it a second, so it ends a second
# later; regained, it goes on where it stood.
rm -f "$game/log.txt"
printf '500 focus lost\n1500 focus gained\n' >"$WORK/focus.txt"
timeout 120 "$PROG" --headless --max-ms 2700 --input "$WORK/focus.txt" "$game" 2>"$WORK/focus1.txt"
[ -e "$game/log.txt" ] && fail "the paused movie ended in its own time"
timeout 120 "$PROG" --headless --max-ms 4500 --input "$WORK/focus.txt" "$game" 2>"$WORK/focus2.txt"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "the resumed movie did not end"

# Back to the title during the movie: the movie is stopped and closed,
# nothing of it on the screen, while TITLE waits.
rm -f "$game/log.txt"
printf '1000 command 32800\n1500 shot %s\n' "$WORK/title.bmp" >"$WORK/title.txt"
timeout 120 "$PROG" --headless --max-ms 2700 --answer yes --input "$WORK/title.txt" "$game" 2>"$WORK/title.err"
expect_status 0 $? "back to the title during the movie"
grep -v 'タイトルに戻ります。よろしいですか？$' "$WORK/title.err" | grep -q . &&
  fail "title: unexpected output: $(head -5 "$WORK/title.err")"
[ -e "$game/log.txt" ] && fail "the movie went on to its end after the title"
python3 - "$WORK/title.bmp" <<'PY' || fail "the movie is still shown after the title"
import struct, sys
b = open(sys.argv[1], 'rb').read()
off, w, h, bpp = struct.unpack_from('<I', b, 10)[0], *struct.unpack_from('<ii', b, 18), struct.unpack_from('<H', b, 28)[0]
step, row = bpp // 8, (w * bpp // 8 + 3) & ~3
def px(x, y):
    yy = h - 1 - y if h > 0 else y
    return tuple(b[off + yy * row + x * step: off + yy * row + x * step + 3])
seen = set(px(x, y) for x in range(100, 540, 40) for y in range(80, 400, 40))
if seen != {px(10, 10)}: sys.exit("the rectangle holds %s" % seen)
PY
# The menu's data sheet during the movie: SAVE writes slot 12 and closes
# with the movie still playing; a load from LOAD stops and closes it,
# nothing of it on the screen, and "LOAD" runs (STEP2), not the rest of
# START.
sv="$WORK/save"
"$GAME_WRITER" movie-save "$sv" || fail "the game writer failed for movie-save"
step1 "$sv"
printf '#!/bin/sh\necho step2 >>log.txt\n' >"$sv/step2" && chmod +x "$sv/step2"
cp "$game/CLIP.AVI" "$sv/CLIP.AVI"
cat >"$WORK/save.txt" <<LINES
200 command 32774
300 control tab 1
400 control click 1012
500 control click 1
600 control click 2
700 shot $WORK/saved.bmp
800 command 32773
900 control tab 1
1000 control click 1012
1100 control click 1
1500 shot $WORK/loaded.bmp
LINES
timeout 120 "$PROG" --headless --max-ms 2700 --input "$WORK/save.txt" "$sv" 2>"$WORK/save.err"
expect_status 0 $? "the data sheet during the movie"
grep -q . "$WORK/save.err" && fail "data sheet: unexpected output: $(head -5 "$WORK/save.err")"
[ -f "$sv/VANTIS.SAV" ] || fail "nothing was saved during the movie"
[ "$(cat "$sv/log.txt" 2>/dev/null)" = step2 ] || fail "the load during the movie: log $(cat "$sv/log.txt" 2>/dev/null)"
python3 - "$WORK/saved.bmp" "$WORK/loaded.bmp" <<'PY' || fail "the movie around the data sheet"
import struct, sys
def seen(name):
    b = open(name, 'rb').read()
    off, w, h, bpp = struct.unpack_from('<I', b, 10)[0], *struct.unpack_from('<ii', b, 18), struct.unpack_from('<H', b, 28)[0]
    step, row = bpp // 8, (w * bpp // 8 + 3) & ~3
    def px(x, y):
        yy = h - 1 - y if h > 0 else y
        return tuple(b[off + yy * row + x * step: off + yy * row + x * step + 3])
    return set(px(x, y) for x in range(100, 540, 40) for y in range(80, 400, 40)), px(10, 10)
inside, game = seen(sys.argv[1])
if len(inside) < 3: sys.exit("the movie stopped with the save: %s" % inside)
inside, game = seen(sys.argv[2])
if inside != {game}: sys.exit("the movie is still shown after the load: %s" % inside)
PY
# The settings sheet opened during the movie touches no dropped sound
# manager (the run is under ASan).
printf '500 command 32775\n1000 control click 2\n' >"$WORK/props.txt"
timeout 120 "$PROG" --headless --max-ms 4000 --input "$WORK/props.txt" "$game" 2>"$WORK/props.txt.err"
expect_status 0 $? "the settings sheet during the movie"
grep -q . "$WORK/props.txt.err" && fail "settings sheet: unexpected output: $(head -5 "$WORK/props.txt.err")"
# The quit from the menu during the movie ends the program cleanly.
printf '500 command 32801\n' >"$WORK/quit.txt"
timeout 120 "$PROG" --headless --max-ms 3000 --answer yes --input "$WORK/quit.txt" "$game" 2>"$WORK/quit.err"
expect_status 0 $? "the quit during the movie"
grep -v 'ゲームを終了します。よろしいですか？$' "$WORK/quit.err" | grep -q . &&
  fail "quit: unexpected output: $(head -5 "$WORK/quit.err")"

# Music streamed before the movie, an effect after it: the movie has the
# device alone (the music stopped, not started again), the slow step makes
# the sound manager again and the effect (a steady level) is heard in the
# captured output; at the end nothing plays.
snd="$WORK/sound"
"$GAME_WRITER" movie-sound "$snd" || fail "the game writer failed for movie-sound"
step1 "$snd"
cp "$game/CLIP.AVI" "$snd/CLIP.AVI"
timeout 120 "$PROG" --headless --max-ms 6000 --audio-out "$WORK/sound.wav" "$snd" 2>"$WORK/sound.err"
expect_status 0 $? "the movie-sound game"
grep -q . "$WORK/sound.err" && fail "movie-sound: unexpected output: $(head -5 "$WORK/sound.err")"
[ "$(cat "$snd/log.txt" 2>/dev/null)" = step1 ] || fail "movie-sound: the script did not go on after the movie"
python3 - "$WORK/sound.wav" <<'PY' || fail "the sound around the movie is wrong"
import struct, sys, wave
w = wave.open(sys.argv[1]); rate, ch = w.getframerate(), w.getnchannels()
s = struct.unpack('<%dh' % (w.getnframes() * ch), w.readframes(w.getnframes()))
left = s[0::ch]
# The effect: a long run of one non-zero level after the movie's sine.
best, run, prev = 0, 0, None
for v in left:
    run = run + 1 if v == prev and v != 0 else 1
    prev = v
    best = max(best, run)
if best < rate // 2: sys.exit("no steady effect heard (longest run %d frames)" % best)
tail = left[-rate:]
if any(tail): sys.exit("something plays at the end: the music was started again?")
PY
# Over text popup 0 (its skin at (100, 300), 300 x 100, inside the movie's
# rectangle): before the movie the popup shows; during it the rectangle,
# the popup's place too, holds the movie's frames as ffmpeg decodes them
# at that size, frames following the clock (400 ms later ten frames on);
# after its end the popup again and the script gone on.
pop="$WORK/popup"
"$GAME_WRITER" movie-popup "$pop" || fail "the game writer failed for movie-popup"
step1 "$pop"
cp "$game/CLIP.AVI" "$pop/CLIP.AVI"
printf '300 shot %s\n1000 shot %s\n1400 shot %s\n3500 shot %s\n' "$WORK/pop0.bmp" "$WORK/pop1.bmp" \
  "$WORK/pop2.bmp" "$WORK/pop3.bmp" >"$WORK/pop.txt"
timeout 120 "$PROG" --headless --max-ms 3700 --input "$WORK/pop.txt" "$pop" 2>"$WORK/pop.err"
expect_status 0 $? "the movie over the popup"
grep -q . "$WORK/pop.err" && fail "movie-popup: unexpected output: $(head -5 "$WORK/pop.err")"
[ "$(cat "$pop/log.txt" 2>/dev/null)" = step1 ] || fail "movie-popup: the script did not go on after the movie"
ffmpeg -v error -y -i "$pop/CLIP.AVI" -vf scale=480:360 -f rawvideo -pix_fmt rgb24 "$WORK/clip.rgb" ||
  fail "ffmpeg decoded no frames"
python3 - "$WORK" <<'PY' || fail "the movie over the popup is not ffmpeg's picture"
import struct, sys
work = sys.argv[1]
def shot(name):
    b = open('%s/%s.bmp' % (work, name), 'rb').read()
    off, w, h, bpp = struct.unpack_from('<I', b, 10)[0], *struct.unpack_from('<ii', b, 18), struct.unpack_from('<H', b, 28)[0]
    step, row = bpp // 8, (w * bpp // 8 + 3) & ~3
    def px(x, y):
        yy = h - 1 - y if h > 0 else y
        o = off + yy * row + x * step
        return (b[o + 2], b[o + 1], b[o])
    return px
raw = open(work + '/clip.rgb', 'rb').read()
size = 480 * 360 * 3
frames = [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]
probes = [(x, y) for x in range(84, 560, 12) for y in range(64, 420, 12)]
in_popup = [(x, y) for (x, y) in probes if 100 <= x < 400 and 300 <= y < 400]
def error(px, f, pts):
    total = 0
    for (x, y) in pts:
        o = ((y - 60) * 480 + (x - 80)) * 3
        total += sum(abs(px(x, y)[c] - f[o + c]) for c in range(3))
    return total / (3 * len(pts))
skin = (0x20, 0x40, 0x60)
for name in ('pop0', 'pop3'):
    px = shot(name)
    if any(max(abs(a - b) for a, b in zip(px(x, y), skin)) > 2 for (x, y) in in_popup):
        sys.exit('%s: the popup is not shown: %s' % (name, px(250, 350)))
best = []
for name in ('pop1', 'pop2'):
    px = shot(name)
    errs = [error(px, f, probes) for f in frames]
    i = min(range(len(frames)), key=errs.__getitem__)
    if errs[i] > 8: sys.exit('%s: no frame of the movie matches (best %d, error %.1f)' % (name, i, errs[i]))
    if error(px, frames[i], in_popup) > 8: sys.exit('%s: the popup shows through the movie' % name)
    best.append(i)
if not 8 <= best[1] - best[0] <= 12: sys.exit('frames %d then %d 400 ms later' % tuple(best))
PY
finish
