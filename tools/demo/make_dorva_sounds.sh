#!/usr/bin/env bash
# Makes DORVA's demo sounds with sox. Each has a band of its own, so a test
# tells them apart in the mix:
#   DBGM01.WAV  the looping music: a 1.5 s tone of 440 Hz, 44100 Hz stereo PCM
#   DCUE01.WAV  the cue played once: a 0.6 s tone of 1320 Hz, 44100 Hz stereo PCM
#   DSE01.WAV   an effect: 0.4 s of 2200 Hz, 22050 Hz stereo PCM
#   DSE02.WAV   an effect stored as IMA ADPCM: 0.4 s of 3000 Hz, 22050 Hz mono
#   DV001.WAV   the voice: a buzzing line of 160-220 Hz
#   DSETEST.WAV the settings sheet's test effect
#   tools/demo/make_dorva_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 2 -b 16 "$out/DBGM01.WAV" synth 1.5 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$out/DCUE01.WAV" synth 0.6 sine 1320 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$out/DSE01.WAV" synth 0.4 sine 2200 fade 0.01 0.4 0.03 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$tmp/adpcm.wav" synth 0.4 sine 3000 fade 0.01 0.4 0.03 vol 0.5
sox "$tmp/adpcm.wav" -e ima-adpcm "$out/DSE02.WAV"
sox -n -r 22050 -c 1 -b 16 "$out/DV001.WAV" synth 1.0 sawtooth 160-220 tremolo 5 70 gain -8 \
  lowpass 1400 highpass 120 fade q 0.05 1.0 0.2 norm -3
sox -n -r 22050 -c 2 -b 16 "$out/DSETEST.WAV" synth 0.2 sine 1700 fade 0.01 0.2 0.03 vol 0.5
