# The demo movie's frames as the player saw them (sourced after lib.sh):
# movie_frames TOOL MOVIE X,Y,W,H SHOT MS [SHOT MS...]: each SHOT, taken MS
# ms into the movie, shows in the rectangle the movie was shown in the frame
# FFmpeg decodes from MOVIE for that moment (the latest whose time has come
# at 25 a second) or the one beside it either way, as the movie's start
# lies within a frame of the moment the script asks for it; the first two
# shots differ there (the movie moves). TOOL: movie_frame_check.
movie_frames() {
  local tool=$1 movie=$2 rect=$3 first=$4 second=$6 shot ms k n out
  shift 3
  while [ $# -ge 2 ]; do
    shot=$1 ms=$2
    shift 2
    local frames=()
    k=$((ms / 40))
    for n in $((k - 1)) $k $((k + 1)); do
      [ "$n" -ge 0 ] || continue
      ffmpeg -v error -y -i "$movie" -vf "select=eq(n\,$n)" -frames:v 1 -c:v ppm "$WORK/movie-frame-$n.ppm" ||
        fail "FFmpeg could not decode frame $n of $movie"
      frames+=("$WORK/movie-frame-$n.ppm")
    done
    out=$("$tool" match "$shot" "$rect" "${frames[@]}") || fail "the movie $ms ms in: $out"
  done
  out=$("$tool" differ "$first" "$second" "$rect") || fail "the movie's frames: $out"
}
