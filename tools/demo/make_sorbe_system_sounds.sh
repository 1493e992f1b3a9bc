#!/usr/bin/env bash
# Makes the sounds of SORBE's demo that play while the program loses the
# focus, each in a band of its own so a test tells them from the music:
#   SE02.OGG  a looping effect: one second of a steady 3000 Hz tone (whole
#             periods, so the loop has no seam)
#   V003.OGG  a voice line: three seconds of 2400 Hz with a soft beat
#   tools/demo/make_sorbe_system_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 1 -b 16 "$tmp/loop.wav" synth 1 sine 3000 vol 0.4
oggenc -Q -q 2 -s 120 -o "$out/SE02.OGG" "$tmp/loop.wav"
sox -n -r 22050 -c 1 -b 16 "$tmp/voice.wav" synth 3 sine 2400 tremolo 4 30 fade q 0.02 3 0.05 vol 0.5
oggenc -Q -q 2 -s 121 -o "$out/V003.OGG" "$tmp/voice.wav"
