#!/usr/bin/env bash
# Makes SORBE's own demo sounds with sox, beside the shared ones:
#   M01.WAV     the numbered wave op 145 plays: a 0.8 s tone of 440 Hz,
#               16-bit stereo PCM
#   SETEST.WAV  the settings sheet's test effect: a 0.2 s blip of 1500 Hz
#   tools/demo/make_sorbe_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
sox -n -r 22050 -c 2 -b 16 "$out/M01.WAV" synth 0.8 sine 440 fade 0.02 0.8 0.05 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$out/SETEST.WAV" synth 0.2 sine 1500 fade 0.01 0.2 0.03 vol 0.5
