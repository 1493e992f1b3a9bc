#!/usr/bin/env bash
# Makes VANTIS's demo sounds with sox, all 16-bit stereo PCM waves:
#   VBGM01.WAV   the streamed music: 3 s of a 220 Hz tone at 44100 Hz
#   VSE01.WAV    the waited effect: a 0.3 s blip of 1200 Hz
#   VSE02.WAV    the looping effect: a 0.25 s tone of 660 Hz
#   VV001.WAV    the voice waited for: 0.8 s of 550 Hz
#   VV002.WAV    the voice played on: 1.2 s of 770 Hz
#   VSETEST.WAV  the settings sheet's test effect: 0.2 s of 1500 Hz
#   VVTEST.WAV   its test voice: 0.4 s of 500 Hz
#   tools/demo/make_vantis_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
tone() { sox -n -r "$1" -c 2 -b 16 "$out/$2" synth "$3" sine "$4" fade 0.01 "$3" 0.02 vol 0.5; }
tone 44100 VBGM01.WAV 3 220
tone 22050 VSE01.WAV 0.3 1200
sox -n -r 22050 -c 2 -b 16 "$out/VSE02.WAV" synth 0.25 sine 660 vol 0.5
tone 22050 VV001.WAV 0.8 550
tone 22050 VV002.WAV 1.2 770
tone 22050 VSETEST.WAV 0.2 1500
tone 22050 VVTEST.WAV 0.4 500
