#!/usr/bin/env bash
# Makes the demo's movie with ffmpeg: two seconds of a blue screen with a
# yellow block sliding along its lower part, over a 660 Hz tone.
#   tools/demo/make_movie.sh OUTPUT_FOLDER
# XMOVIE.AVI: MPEG-4 part 2 video, 320x240 at 25 frames a second, and 16-bit
# stereo PCM at 22050 Hz.
set -euo pipefail
out="$1"
mkdir -p "$out"
ffmpeg -v error -y -f lavfi -i "color=c=0x2a6fb0:size=320x240:rate=25:duration=2" \
  -f lavfi -i "aevalsrc=0.5*sin(660*2*PI*t):s=22050:d=2" \
  -vf "drawbox=x='20+t*120':y=180:w=40:h=40:color=0xf0d060:t=fill" \
  -c:v mpeg4 -q:v 2 -c:a pcm_s16le -ar 22050 -ac 2 -fflags +bitexact -map_metadata -1 "$out/XMOVIE.AVI"
