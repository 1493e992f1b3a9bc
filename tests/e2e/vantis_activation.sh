# VANTIS on the "midi" game, heard through --midi-out on the headless clock:
# the song's notes come a second apart (at 0, 1000 and 2000 ms of the song);
# with the focus lost between the second and the third for a second, the
# sequencer pauses (no note meanwhile) and the third note comes a second
# late; the program still ends by itself, status 0.
source "$(dirname "$0")/lib.sh"
TIMES="$(dirname "$GAME_WRITER")/midi_note_times"
game="$WORK/game"
"$GAME_WRITER" midi "$game" || fail "the game writer failed"
run() {  # run NAME [INPUT-LINES]: the notes of the run in $WORK/NAME.txt
  printf '%b' "${2:-}" >"$WORK/$1.in"
  timeout 120 "$PROG" --headless --input "$WORK/$1.in" --midi-out "$WORK/$1.mid" "$game" 2>"$WORK/$1.err"
  expect_status 0 $? "$1: the midi game to its end"
  grep -q . "$WORK/$1.err" && fail "$1: unexpected output: $(cat "$WORK/$1.err")"
  "$TIMES" "$WORK/$1.mid" >"$WORK/$1.txt" || fail "$1: the recording does not read"
}
at() { awk -v k="$2" '$2 == k { print $1; exit }' "$WORK/$1.txt"; }  # at NAME KEY: the note's time
run plain
run paused '1200 focus lost\n2200 focus gained\n'
p0=$(at plain 60) p2=$(at plain 62) q0=$(at paused 60) q1=$(at paused 61) q2=$(at paused 62)
[ -n "$p0" ] && [ -n "$p2" ] && [ -n "$q0" ] && [ -n "$q1" ] && [ -n "$q2" ] ||
  fail "notes missing: $(cat "$WORK/plain.txt") / $(cat "$WORK/paused.txt")"
if [ -n "$p2" ] && [ -n "$q2" ]; then
  [ $((p2 - p0)) = 2000 ] || fail "without a pause the third note at $((p2 - p0)) ms"
  [ $((q1 - q0)) = 1000 ] || fail "the second note at $((q1 - q0)) ms"
  late=$((q2 - p2))
  [ "$late" -ge 1000 ] && [ "$late" -le 1100 ] || fail "the third note came $late ms late, not a second"
fi
finish
