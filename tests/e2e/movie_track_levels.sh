# A movie's sound track plays at the file's own level scaled by the music
# volume, whether the track is mono or stereo: a mono track is the same
# signal at full level on both sides. The "movie" fixture game plays CLIP
# (made here by ffmpeg from a steady 440 Hz tone: mono, or stereo with the
# right side at half the left's level); at each music volume given, each
# side of the captured output (--audio-out) holds the file's level times
# that volume's gain, within 1%.
#   $1 the program, $2 a work folder, $3 its game writer, $4 its setup file's
#   name, then VOLUME=GAIN pairs (the gain in thousandths).
source "$(dirname "$0")/lib.sh"
command -v ffmpeg >/dev/null || fail "ffmpeg is needed to make the test movies"
SUF="$4"
shift 4
game="$WORK/game"
"$GAME_WRITER" movie "$game" || fail "the game writer failed"
for track in mono stereo; do
  case $track in
    mono) audio=(-ac 1) ;;
    stereo) audio=(-af "pan=stereo|c0=c0|c1=0.5*c0") ;;
  esac
  ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=2" -f lavfi -i "sine=frequency=440:duration=2" \
    "${audio[@]}" -c:v mpeg4 -q:v 4 -c:a pcm_s16le -ar 22050 "$game/CLIP.AVI" || fail "ffmpeg made no $track movie"
  # The track as the file holds it, in its own channels.
  ffmpeg -v error -y -i "$game/CLIP.AVI" -vn -f wav "$WORK/$track-file.wav" || fail "ffmpeg decoded no $track track"
  for pair in "$@"; do
    volume=${pair%=*} gain=${pair#*=}
    printf '[StartUpInfo]\r\nTITLE=levels\r\n[GameInfo]\r\nUserSetup=0,1,1,1,128,128,%s,3,1\r\n' "$volume" >"$game/$SUF"
    out="$WORK/$track-$volume.wav"
    timeout 120 "$PROG" --headless --max-ms 1600 --audio-out "$out" "$game" 2>"$WORK/$track-$volume.err"
    expect_status 0 $? "the $track movie at music volume $volume"
    python3 - "$out" "$WORK/$track-file.wav" "$gain" <<'PY' || fail "the $track track at music volume $volume"
import math, struct, sys, wave
def sides(path, start, end):
    w = wave.open(path)
    r, c = w.getframerate(), w.getnchannels()
    w.setpos(int(start * r))
    s = struct.unpack('<%dh' % (int((end - start) * r) * c), w.readframes(int((end - start) * r)))
    rms = lambda v: math.sqrt(sum(x * x for x in v) / max(1, len(v)))
    return [rms(s[i::c]) for i in range(c)]
got = sides(sys.argv[1], 0.6, 1.4)
file = sides(sys.argv[2], 0.6, 1.4)
if len(file) == 1: file = file * 2
gain = int(sys.argv[3]) / 1000
for side, g, f in zip(("left", "right"), got, file):
    if abs(g - f * gain) > 0.01 * f * gain:
        sys.exit("%s: %.1f where the file holds %.1f, wanted %.1f (%.2f dB off)" % (side, g, f, f * gain, 20 * math.log10(max(g, 1e-9) / (f * gain))))
PY
  done
done
finish
