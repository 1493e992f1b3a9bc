#!/usr/bin/env bash
# Makes the demo game's music, voice and sound effect with sox and oggenc:
#   BGM01.OGG  a short looping tune (plucked notes over a soft pad), stereo
#   V001.OGG   a voice-like line: a buzzing tone gliding up and down with a
#              syllable beat, filtered to the range of speech
#   V002.WAV   a second, lower line, in IMA ADPCM
#   SE01.OGG   a two-note chime
#   TITLE01.OGG, TITLE02.OGG, TITLE03.OGG  the system screens' choose,
#              return and highlight sounds: short blips, high, low and soft
#   TRACK02.OGG a CD track: high plucked notes alone, stereo (no pad below
#              200 Hz, so a test tells it from BGM01)
#   SE001.OGG, SE002.OGG, SE003.OGG  MASTOV's screens' choose, cancel and
#              highlight sounds: plain tones of 1000, 2000 and 500 Hz
#   tools/demo/make_sounds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# melody OUT SECONDS NOTE...: plucked notes of SECONDS each, one after another, stereo.
melody() {
  local out=$1 length=$2
  shift 2
  local parts=() i=0
  for note in "$@"; do
    sox -n -r 44100 -c 2 "$tmp/note$i.wav" synth "$length" pluck "$note" gain -6
    parts+=("$tmp/note$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$out"
}

# The tune: eight notes of 0.3 s, A minor, over a held chord.
melody "$tmp/melody.wav" 0.3 A3 C4 E4 A4 G4 E4 D4 E4
sox -n -r 44100 -c 2 "$tmp/pad.wav" synth 2.4 sine A2 sine E3 tremolo 0.8 30 gain -16
sox -m "$tmp/melody.wav" "$tmp/pad.wav" -b 16 "$tmp/bgm.wav" norm -4
oggenc -Q -q 2 -s 101 -o "$out/BGM01.OGG" "$tmp/bgm.wav"

# The CD track: eight notes of 0.4 s, C major, an octave and more up.
melody "$tmp/cd.wav" 0.4 C5 E5 G5 C6 B5 G5 E5 G5
sox "$tmp/cd.wav" -b 16 "$tmp/track.wav" highpass 300 norm -4
oggenc -Q -q 2 -s 110 -o "$out/TRACK02.OGG" "$tmp/track.wav"

sox -n -r 22050 -c 1 -b 16 "$tmp/voice.wav" synth 1.4 sawtooth 170-230 tremolo 5 70 gain -8 \
  lowpass 1400 highpass 200 fade q 0.05 1.4 0.2 norm -3
oggenc -Q -q 2 -s 102 -o "$out/V001.OGG" "$tmp/voice.wav"
# A second, lower line as IMA ADPCM.
sox -n -r 22050 -c 1 -b 16 "$tmp/voice2.wav" synth 1.0 sawtooth 120-160 tremolo 4 70 gain -8 \
  lowpass 1200 highpass 100 fade q 0.05 1.0 0.2 norm -3
sox "$tmp/voice2.wav" -e ima-adpcm "$out/V002.WAV"

sox -n -r 44100 -c 1 -b 16 "$tmp/chime.wav" synth 0.6 pluck E6 synth 0.6 pluck B6 fade q 0 0.6 0.5 norm -3
oggenc -Q -q 2 -s 103 -o "$out/SE01.OGG" "$tmp/chime.wav"

# The system screens' sounds.
blips=("TITLE01 0.12 pluck C6" "TITLE02 0.12 pluck G5" "TITLE03 0.05 sine E6"
       "SE001 0.12 sine 1000" "SE002 0.12 sine 2000" "SE003 0.05 sine 500")
serial=104  # each file its own Ogg stream serial number, so the bytes are the same every build
for b in "${blips[@]}"; do
  set -- $b
  sox -n -r 22050 -c 1 -b 16 "$tmp/$1.wav" synth "$2" "$3" "$4" fade q 0 "$2" 0.04 norm -9
  oggenc -Q -q 2 -s "$serial" -o "$out/$1.OGG" "$tmp/$1.wav"
  serial=$((serial + 1))
done
