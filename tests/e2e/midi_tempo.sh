# KOLVEN's MIDI player on its "midi" game, heard through --midi-out on the
# headless clock: a song without a tempo event plays at the player's 60
# beats a minute (a quarter a second), one whose first tempo event comes at
# tick 960 changes to it there (240 beats a minute), and one with an SMPTE
# division (30 frames of 40 ticks) runs at 1200 ticks a second, its notes
# 600 ticks (500 ms) apart, the tempo event before them not followed.
source "$(dirname "$0")/lib.sh"
TIMES="$(dirname "$GAME_WRITER")/midi_note_times"
game="$WORK/game"
"$GAME_WRITER" midi "$game" || fail "the game writer failed"
timeout 120 "$PROG" --headless --midi-out "$WORK/run.mid" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the midi game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
"$TIMES" "$WORK/run.mid" >"$WORK/notes.txt" || fail "the recording does not read: $(cat "$WORK/notes.txt")"
# song FIRST_KEY COUNT: the times of its notes after its first, on one line.
song() {
  awk -v k="$1" -v n="$2" '$2 >= k && $2 < k + n { if (!s) { s = 1; t0 = $1 } printf "%s%d", (c++ ? " " : ""), $1 - t0 }
    END { print "" }' "$WORK/notes.txt"
}
[ "$(song 60 3)" = "0 1000 2000" ] || fail "the song without a tempo event: $(song 60 3)"
[ "$(song 70 5)" = "0 1000 2000 2250 2500" ] || fail "the song with a late tempo: $(song 70 5)"
[ "$(song 80 4)" = "0 500 1000 1500" ] || fail "the SMPTE song: $(song 80 4)"
[ "$(wc -l <"$WORK/notes.txt")" = 12 ] || fail "$(wc -l <"$WORK/notes.txt") notes, wanted 12: $(cat "$WORK/notes.txt")"
finish
