# SORBE on its "persistent" game, its scenario enciphered with SORBE's own
# tables: the run ends by itself with status 0 and leaves "SORBE.SAV" as the
# layout has it for 2048 flags and 2048 variables (header, 27 empty slots,
# the flag section of 260 bytes, the variable section with 2048 values) and
# the value 7 at the variable section's first position, which the scenario
# stores only once its jump on auto mode was taken. A second run keeps the
# file byte for byte (the counts stored are taken, the same value stored).
source "$(dirname "$0")/lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

game="$WORK/game"
"$GAME_WRITER" persistent "$game" || fail "the game writer failed"
timeout 120 "$PROG" --headless "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the persistent game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
sav="$game/SORBE.SAV"
[ -f "$sav" ] || fail "no save file"
slot=$((224 + 256 + 4 * 2048))
flags=$((116 + 27 * slot))
[ "$(stat -c %s "$sav")" = $((flags + 260 + 4 + 8192)) ] || fail "file size $(stat -c %s "$sav")"
[ "$(u32 "$sav" 108)" = "$flags" ] || fail "flag section at $(u32 "$sav" 108)"
[ "$(u32 "$sav" 112)" = $((flags + 260)) ] || fail "variable section at $(u32 "$sav" 112)"
[ "$(u32 "$sav" "$flags")" = 2048 ] || fail "flag count $(u32 "$sav" "$flags")"
[ "$(u32 "$sav" $((flags + 260)))" = 2048 ] || fail "variable count"
[ "$(u32 "$sav" $((flags + 264)))" = 7 ] || fail "the stored value: $(u32 "$sav" $((flags + 264)))"
[ "$(head -c 108 "$sav" | tr -d '\000' | wc -c)" = 0 ] || fail "a slot entry is set"
cp "$sav" "$WORK/first.sav"
timeout 120 "$PROG" --headless "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "the second run"
cmp -s "$WORK/first.sav" "$sav" || fail "the second run changed the save file"
finish
