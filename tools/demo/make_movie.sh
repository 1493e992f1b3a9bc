#!/usr/bin/env bash
# Makes the demo's movie with ffmpeg: two seconds over a 660 Hz tone of a
# blue screen on which a yellow block slides along the lower part, a square
# on the right swings up and down while its colour turns round the colour
# wheel, and a clock counts the seconds in tenths at the left. Each of those
# is worked out again for every frame, so no two frames a tenth of a second
# apart are alike.
#   tools/demo/make_movie.sh OUTPUT_FOLDER
# XMOVIE.AVI: MPEG-4 part 2 video, 320x240 at 25 frames a second, and 16-bit
# stereo PCM at 22050 Hz.
# The clock is drawn only where ffmpeg has its text filter and fontconfig
# finds a font; the shapes move all the same without it.
set -euo pipefail
out="$1"
mkdir -p "$out"
clock=""
font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)
if [ -n "$font" ] && [ -f "$font" ] && ffmpeg -hide_banner -filters 2>/dev/null | grep ' drawtext ' >/dev/null; then
  clock=",drawtext=fontfile='$font':fontsize=40:fontcolor=white:x=24:y=100:text='%{eif\\:t\\:d}.%{eif\\:mod(t*10\\,10)\\:d}'"
fi
ffmpeg -v error -y -f lavfi -i "color=c=0x2a6fb0:size=320x240:rate=25:duration=2" \
  -f lavfi -i "color=c=0xf0d060:size=40x40:rate=25:duration=2" \
  -f lavfi -i "color=c=0xe04040:size=50x50:rate=25:duration=2" \
  -f lavfi -i "aevalsrc=0.5*sin(660*2*PI*t):s=22050:d=2" \
  -filter_complex "[2:v]hue=h=t*180[square];[0:v][1:v]overlay=x='20+t*120':y=180:eval=frame[slid];[slid][square]overlay=x=250:y='80+50*sin(t*PI)':eval=frame${clock}[v]" \
  -map "[v]" -map 3:a -c:v mpeg4 -q:v 2 -c:a pcm_s16le -ar 22050 -ac 2 -fflags +bitexact -map_metadata -1 \
  "$out/XMOVIE.AVI"
