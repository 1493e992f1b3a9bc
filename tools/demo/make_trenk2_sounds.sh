#!/usr/bin/env bash
# Makes TRENK2's own demo sounds with sox, beside the shared ones (the CD
# track TRACK02.OGG is make_sounds.sh's). Each has a band of its own, so a
# test tells them apart in the mix:
#   T2BGM01.WAV  music streamed as PCM: a 2 s tone of 300 Hz, 22050 Hz stereo
#   T2BGM02.WAV  music as IMA ADPCM: a 2 s tone of 600 Hz, 22050 Hz mono
#   TRACK03.WAV  a CD track: a 4 s tone of 1200 Hz, 44100 Hz stereo PCM
#   T2SE01.WAV, T2SE02.WAV  the effect "SE01" of the first and of the second
#                effect set: 0.4 s of 2000 and of 2800 Hz
#   T2V001.WAV   the story's voice: a buzzing line of 170-230 Hz
#   T2SETEST.WAV, T2VTEST.WAV  the settings sheet's test effect and voice
#   tools/demo/make_trenk2_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 2 -b 16 "$out/T2BGM01.WAV" synth 2 sine 300 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$tmp/adpcm.wav" synth 2 sine 600 vol 0.5
sox "$tmp/adpcm.wav" -e ima-adpcm "$out/T2BGM02.WAV"
sox -n -r 44100 -c 2 -b 16 "$out/TRACK03.WAV" synth 4 sine 1200 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$out/T2SE01.WAV" synth 0.4 sine 2000 fade 0.01 0.4 0.03 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$out/T2SE02.WAV" synth 0.4 sine 2800 fade 0.01 0.4 0.03 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$out/T2V001.WAV" synth 1.0 sawtooth 170-230 tremolo 5 70 gain -8 \
  lowpass 1400 highpass 120 fade q 0.05 1.0 0.2 norm -3
sox -n -r 22050 -c 2 -b 16 "$out/T2SETEST.WAV" synth 0.2 sine 1500 fade 0.01 0.2 0.03 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$out/T2VTEST.WAV" synth 0.3 sawtooth 200 lowpass 1200 fade 0.01 0.3 0.05 vol 0.4
