# DORVA's music on its "music" game (fixtures/dorva_game_writer.h) through
# --audio-out and --midi-out. A PCM wave streams on channel 33 from the
# start and loops past its end, the output at 44100 Hz (DORVA's manager,
# where TRENK2's follows the rate kind); song "A05" (no digits at the sixth
# and seventh characters: slot 0) loads and plays nothing, unasked; song
# "ABCDE31" (slot 32) is refused with the MIDI message; song "ABCDE05"
# (slot 6) plays. The same wave in IMA ADPCM does not stream: the music
# message, and channel 33 is silent. On the "effect" game op 117's effect
# is heard with the effects on and silent with them off in the setup file
# (the group mute, which SORBE's form, used by VANTIS, would not honour).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
TIMES="$(dirname "$GAME_WRITER")/midi_note_times"
music=300
midi_message='MIDI デバイスのオープンに失敗しました。'
music_message='音楽ファイルの読み込みに失敗しました。'
game="$WORK/game"
"$GAME_WRITER" music "$game" || fail "the game writer failed"
mkdir -p "$game/WMSC"
sox -n -r 22050 -c 2 -b 16 "$game/WMSC/BGM01.WAV" synth 0.6 sine $music vol 0.5 || fail "no wave"

"$PROG" --headless --max-ms 6500 --audio-out "$OUT" --midi-out "$WORK/out.mid" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the music run"
[ "$(soxi -r "$OUT")" = 44100 ] || fail "the output at $(soxi -r "$OUT") Hz, not 44100"
at=$(heard_through 0.1 1.4 $music) || fail "the streamed music is not heard from $at s"
grep -c . "$WORK/err.txt" | grep -qx 1 || fail "not one message: $(cat "$WORK/err.txt")"
grep -qF "$midi_message" "$WORK/err.txt" || fail "no MIDI message for slot 32: $(cat "$WORK/err.txt")"
"$TIMES" "$WORK/out.mid" >"$WORK/notes.txt" || fail "the MIDI recording does not read"
awk '$2 == 70' "$WORK/notes.txt" | grep -q . && fail "the song of slot 0 played: $(cat "$WORK/notes.txt")"
n60=$(awk '$2 == 60 { print $1; exit }' "$WORK/notes.txt")
[ -n "$n60" ] || fail "the song of slot 6 did not play: $(cat "$WORK/notes.txt")"
[ -n "$n60" ] && { within "$n60" 3400 4000 || fail "the song of slot 6 starts at $n60 ms"; }

cp "$game/WMSC/BGM01.WAV" "$WORK/pcm.wav"
sox "$WORK/pcm.wav" -e ima-adpcm "$game/WMSC/BGM01.WAV" || fail "no ADPCM wave"
"$PROG" --headless --max-ms 1400 --audio-out "$OUT" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the ADPCM run"
grep -qF "$music_message" "$WORK/err2.txt" || fail "no music message for ADPCM: $(cat "$WORK/err2.txt")"
quiet 0.1 1.3 $music || fail "the ADPCM music streamed"

effect="$WORK/effect"
"$GAME_WRITER" effect "$effect" || fail "the game writer failed (effect)"
for effects in 1 0; do
  sed -i "s/^UserSetup=.*\r\$/UserSetup=0,1,$effects,1,128,128,128,3,1\r/" "$effect/DORVA.SUF"
  record "the effect run (effects $effects)" 1000 "$effect"
  if [ $effects = 1 ]; then
    heard 0.1 0.9 1000 || fail "the effect is not heard with the effects on"
  else
    quiet 0.1 0.9 1000 || fail "the effect is heard with the effects off"
  fi
done
finish
