#!/usr/bin/env bash
# Makes PELIM's demo sounds with sox and oggenc. Each has a band of its own,
# so a test tells them apart in the mix:
#   PBGM01.OGG    the streamed music (the scenario names it "BGM01.wav"):
#                 a 2 s tone of 500 Hz, 22050 Hz stereo Ogg Vorbis
#   PTRACK02.OGG  CD track 2: a 4 s tone of 880 Hz, 44100 Hz stereo Ogg Vorbis
#   PTRACK03.WAV  CD track 3: a 4 s tone of 1500 Hz, 44100 Hz stereo PCM
#   PSE01.WAV     an effect: 0.4 s of 2400 Hz, 22050 Hz stereo PCM
#   PSE02.OGG     an effect as Ogg Vorbis: 0.4 s of 3200 Hz
#   PV001.OGG     the voice: a buzzing line of 140-200 Hz
#   PSETEST.OGG, PVTEST.OGG  the settings sheet's test effect and voice
#   tools/demo/make_pelim_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 2 -b 16 "$tmp/PBGM01.wav" synth 2 sine 500 vol 0.5
oggenc -Q -q 4 -o "$out/PBGM01.OGG" "$tmp/PBGM01.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/PTRACK02.wav" synth 4 sine 880 vol 0.5
oggenc -Q -q 4 -o "$out/PTRACK02.OGG" "$tmp/PTRACK02.wav"
sox -n -r 44100 -c 2 -b 16 "$out/PTRACK03.WAV" synth 4 sine 1500 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$out/PSE01.WAV" synth 0.4 sine 2400 fade 0.01 0.4 0.03 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$tmp/PSE02.wav" synth 0.4 sine 3200 fade 0.01 0.4 0.03 vol 0.5
oggenc -Q -q 4 -o "$out/PSE02.OGG" "$tmp/PSE02.wav"
sox -n -r 22050 -c 1 -b 16 "$tmp/PV001.wav" synth 1.0 sawtooth 140-200 tremolo 5 70 gain -8 \
  lowpass 1400 highpass 120 fade q 0.05 1.0 0.2 norm -3
oggenc -Q -q 4 -o "$out/PV001.OGG" "$tmp/PV001.wav"
sox -n -r 22050 -c 2 -b 16 "$tmp/PSETEST.wav" synth 0.2 sine 1800 fade 0.01 0.2 0.03 vol 0.5
oggenc -Q -q 4 -o "$out/PSETEST.OGG" "$tmp/PSETEST.wav"
sox -n -r 22050 -c 1 -b 16 "$tmp/PVTEST.wav" synth 0.3 sawtooth 210 lowpass 1200 fade 0.01 0.3 0.05 vol 0.4
oggenc -Q -q 4 -o "$out/PVTEST.OGG" "$tmp/PVTEST.wav"
