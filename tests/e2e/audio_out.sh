# --audio-out writes what the mixer produced during a headless run as a WAV
# file, one that sox reads and whose length follows the virtual clock;
# --midi-out writes the MIDI messages as a Standard MIDI File.
source "$(dirname "$0")/lib.sh"
make_game "$WORK/game"
"$PROG" --headless --max-ms 2000 --audio-out "$WORK/run.wav" "$WORK/game" 2>"$WORK/err.txt"
expect_status 0 $? "a run with --audio-out"
[ -s "$WORK/run.wav" ] || fail "no WAV written"
head -c 4 "$WORK/run.wav" | grep -q RIFF || fail "not a RIFF file"
if command -v soxi >/dev/null; then
  rate=$(soxi -r "$WORK/run.wav")
  secs=$(soxi -D "$WORK/run.wav")
  [ "$rate" = 22050 ] || fail "rate $rate, wanted the output's 22050"
  awk -v s="$secs" 'BEGIN { exit !(s >= 1.9 && s <= 2.5) }' || fail "length $secs s for a 2 s run"
fi
# Twice the same run: the same bytes.
"$PROG" --headless --max-ms 2000 --audio-out "$WORK/again.wav" "$WORK/game" 2>>"$WORK/err.txt"
cmp -s "$WORK/run.wav" "$WORK/again.wav" || fail "two runs gave different sound"
"$PROG" --audio-out "$WORK/x.wav" "$WORK/game" 2>/dev/null
expect_status 2 $? "--audio-out without --headless"
# --midi-out writes a Standard MIDI File (nothing plays MIDI in this run).
"$PROG" --headless --max-ms 500 --midi-out "$WORK/run.mid" "$WORK/game" 2>>"$WORK/err.txt"
expect_status 0 $? "a run with --midi-out"
head -c 4 "$WORK/run.mid" | grep -q MThd || fail "--midi-out wrote no MIDI file"
finish
