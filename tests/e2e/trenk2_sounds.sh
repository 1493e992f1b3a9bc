# TRENK2's music commands through the program, one run of the fixture game
# "sounds" with --audio-out and --midi-out; each source has a tone of its
# own (the MIDI song is heard in the recording of its notes): op 112's
# "BGM01" streams from BGM01.WAV and loops past its end; op 145 plays CD
# track 3 and the stream is silent from then on; op 146 fades the CD out
# over 800 ms and closes it; op 112's "SONG05" (no wave of the name) is the
# MIDI song; op 94 with CD track 4 stops the song and raises the CD over
# 600 ms; op 114 fades the CD out.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
TIMES="$(dirname "$GAME_WRITER")/midi_note_times"
game="$WORK/game"
"$GAME_WRITER" sounds "$game" || fail "the game writer failed"
music=300 track3=900 track4=1500
mkdir -p "$game/WMSC" "$game/CDDA"
sox -n -r 22050 -c 2 -b 16 "$game/WMSC/BGM01.WAV" synth 0.6 sine $music vol 0.5 || fail "no wave"
tone "$game/CDDA/TRACK03.OGG" 5 $track3
tone "$game/CDDA/TRACK04.OGG" 5 $track4

record "the sound run" 10000 "$game" --midi-out "$WORK/out.mid"
"$TIMES" "$WORK/out.mid" >"$WORK/notes.txt" || fail "the MIDI recording does not read"

at=$(heard_through 0.1 0.9 $music) || fail "the streamed music is not heard from $at s"
heard 0.7 0.9 $music || fail "the streamed music does not loop past its end"
cd3_on=$(onset 0.9 1.3 $track3)
within "$cd3_on" 0.95 1.1 || fail "CD track 3 is heard from $cd3_on s, not from 1 s"
quiet "$(plus "$cd3_on" 0.02)" 2.0 $music || fail "the stream is heard under the CD"
at=$(heard_through 1.2 2.0 $track3) || fail "CD track 3 is not heard from $at s"
awk -v a="$(level 2.05 2.2 $track3)" -v b="$(level 2.5 2.65 $track3)" 'BEGIN { exit !(b < a * 0.7) }' ||
  fail "op 146 does not fade CD track 3"
quiet 2.9 3.2 $track3 || fail "CD track 3 is heard after its fade"
# The CD player closes a faded track a second after its fade: the script
# goes on from then, and the song's notes come a second apart from there;
# op 94, 1.5 s after op 112, stops it before its third.
n60=$(awk '$2 == 60 { print $1; exit }' "$WORK/notes.txt")
n61=$(awk '$2 == 61 { print $1; exit }' "$WORK/notes.txt")
[ -n "$n60" ] && [ -n "$n61" ] || fail "the MIDI song's notes are missing: $(cat "$WORK/notes.txt")"
within "$n60" 3700 4000 || fail "the MIDI song starts at $n60 ms, not at about 3.8 s"
[ $((n61 - n60)) = 1000 ] || fail "the song's second note at $((n61 - n60)) ms"
awk '$2 == 62' "$WORK/notes.txt" | grep -q . && fail "the MIDI song plays on under the CD"
at94=$(awk -v n="$n60" 'BEGIN { print n / 1000 + 1.5 }')
quiet 3.3 "$(plus "$at94" -0.05)" $track3 || fail "a CD track is heard with the MIDI song"
quiet 3.3 "$(plus "$at94" -0.05)" $track4 || fail "CD track 4 is heard before op 94"
rising "$(plus "$at94" 0.05)" "$(plus "$at94" 0.25)" "$(plus "$at94" 0.45)" $track4 || fail "op 94 does not raise CD track 4"
at=$(heard_through "$(plus "$at94" 0.65)" "$(plus "$at94" 1.0)" $track4) || fail "CD track 4 is not heard from $at s"
awk -v a="$(level "$(plus "$at94" 1.02)" "$(plus "$at94" 1.12)" $track4)" \
  -v b="$(level "$(plus "$at94" 1.32)" "$(plus "$at94" 1.42)" $track4)" 'BEGIN { exit !(b < a * 0.7) }' ||
  fail "op 114 does not fade CD track 4"
quiet "$(plus "$at94" 1.6)" "$(plus "$at94" 2.2)" $track4 || fail "CD track 4 is heard after op 114's fade"
finish
