# The demo's extras (EXTRA) played alone on `kolven --headless`, on a copy of
# the demo folder whose START calls EXTRA, waits for a click and ends, with
# the input of demo_extra_input.sh:
# - while the first line waits, the screen above the message window is the
#   frame animation's last frame, computed from the demo's own sources, and
#   the chime its sound command starts is in the sound mix;
# - a second into the movie its blue is in the movie's rectangle, the scene's
#   background around it, and its 660 Hz tone is in the sound mix; 0.4 s
#   and 0.9 s into it the rectangle shows the frames FFmpeg decodes from
#   the file for those moments, and they differ;
# - the MIDI recording holds the extras' song, note by note;
# - the screen-save dialog, answered with Enter, wrote BMP/EXTRA000.bmp: a
#   24-bit BMP of the last scene with the rights notice in its lower left;
# - after the return the screen is black with no window; the run ends by
#   itself with exit status 0 and nothing on standard error.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check,
#   $5 movie_frame_check
source "$(dirname "$0")/demo_lib.sh"
source "$(dirname "$0")/movie_lib.sh"
FRAMES="$5"
# pixel ROWS X Y: "blue green red" of the screen's pixel (X, Y).
pixel() { od -An -tu1 -j $((((479 - $3) * 640 + $2) * 3)) -N3 "$1" | xargs; }
source "$(dirname "$0")/demo_extra_input.sh"

game="$WORK/game"
rm -rf "$game"
cp -r "$DEMO" "$game"
rm -rf "$game/KOLVEN.SAV" "$game/BMP"
"$CHECK" part "$game" EXTRA || fail "demo_check could not write the part's START"
extra_input 0 >"$WORK/input.txt"
for m in extra-animation extra-movie extra-image extra-end; do
  "$CHECK" screen "$m" "$WORK/want-$m.rows" || fail "the helper has no screen $m"
done

# run NAME MAX_MS [options...]: a run of the part cut at MAX_MS (or ended by
# itself), its screen's rows in NAME.rows.
run() {
  local name=$1 max=$2
  shift 2
  "$PROG" --headless --max-ms "$max" --input "$WORK/input.txt" --screenshot "$WORK/$name.bmp" "$@" "$game" \
    2>"$WORK/$name.err"
  local status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status"
  grep -q . "$WORK/$name.err" && fail "$name: unexpected output: $(head -5 "$WORK/$name.err")"
  rows "$WORK/$name.bmp" >"$WORK/$name.rows"
}

# The animation has reached its last frame and holds it; the window is over
# the bottom rows.
run animation 2500
cmp -s <(top_rows "$WORK/animation.rows" 340) <(top_rows "$WORK/want-extra-animation.rows" 340) ||
  fail "above the message window the screen is not the animation's last frame"

# A second into the movie: its blue in its rectangle (a lossy codec: near),
# the scene above the rectangle's frame as drawn. The movie starts 40 ms
# after the click that reads its line (6000).
MOVIE_START=6040
echo "$((MOVIE_START + 400)) shot $WORK/movie-a.bmp" >>"$WORK/input.txt"
echo "$((MOVIE_START + 900)) shot $WORK/movie-b.bmp" >>"$WORK/input.txt"
sort -n -s -k1,1 -o "$WORK/input.txt" "$WORK/input.txt"
run movie 7000
movie_frames "$FRAMES" "$game/XMOVIE.AVI" 160,50,320,240 "$WORK/movie-a.bmp" 400 "$WORK/movie-b.bmp" 900
read -r b g r <<<"$(pixel "$WORK/movie.rows" 320 80)"
awk -v r="${r:-0}" -v g="${g:-0}" -v b="${b:-0}" \
  'function near(x, y) { return x - y < 14 && y - x < 14 } BEGIN { exit !(near(r, 42) && near(g, 111) && near(b, 176)) }' ||
  fail "the movie's picture is not on the screen (pixel ${r:-?} ${g:-?} ${b:-?})"
cmp -s <(top_rows "$WORK/movie.rows" 40) <(top_rows "$WORK/want-extra-movie.rows" 40) ||
  fail "around the movie the screen is not the movie scene's background"

# The whole part, to the click after the return that ends the run.
echo "$((EXTRA_MS + 1000)) click 320 240" >>"$WORK/input.txt"
run whole 60000 --audio-out "$WORK/whole.wav" --midi-out "$WORK/whole.mid"
cmp -s "$WORK/whole.rows" "$WORK/want-extra-end.rows" ||
  fail "after EXTRA returned the screen is not black and empty"
seconds=$(soxi -D "$WORK/whole.wav" 2>/dev/null || echo 999)
awk -v s="$seconds" -v want="$EXTRA_MS" 'BEGIN { exit !(s * 1000 < want + 3000) }' ||
  fail "the run lasted ${seconds} s of virtual time"
# The chime the animation's sound command starts, in its first second.
peak=$(sox "$WORK/whole.wav" -n trim 0 1 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.05) }' || fail "the animation's chime is not in the mix (peak ${peak:-none})"
# The movie's tone, from 0.2 s into it to 0.2 s before its end.
sox "$WORK/whole.wav" -n remix 1 trim 6.2 1.6 stat 2>"$WORK/movie-stat.txt"
peak=$(awk '/Maximum amplitude/ {print $3}' "$WORK/movie-stat.txt")
freq=$(awk '/Rough   frequency/ {print $3}' "$WORK/movie-stat.txt")
awk -v p="${peak:-0}" -v f="${freq:-0}" 'BEGIN { exit !(p > 0.05 && f > 600 && f < 720) }' ||
  fail "the movie's tone is not in the mix (peak ${peak:-none}, frequency ${freq:-none})"
# The song played for 2.5 s at four notes a second.
"$CHECK" notes "$WORK/whole.mid" 8 || fail "the MIDI recording does not hold the song"
shot="$game/BMP/EXTRA000.bmp"
if [ ! -f "$shot" ]; then
  fail "no screen image was written: $(ls "$game/BMP" 2>&1)"
else
  [ "$(stat -c %s "$shot")" = 921654 ] || fail "the screen image is $(stat -c %s "$shot") bytes, not a 640x480 24-bit BMP"
  [ "$(head -c 2 "$shot")" = BM ] || fail "the screen image is not a BMP"
  cmp -s <(rows "$shot") "$WORK/want-extra-image.rows" ||
    fail "the screen image is not the last scene with the notice in its lower left"
fi

finish
