# SORBE on its "layout" game: a "SORBE.SAV" of the layout a SORBE context's
# stores give (1376-byte slots, 37268 bytes, no sections), whose slot 3 the
# game writer filled field by field. Op 72 places the flag section at 37268
# and the variable section after it; ops 56, 57, 73 and 74 work on them; the
# menu's LOAD (command 32773) offers page 0 with slot 3 chosen, OK loads it
# and "LOAD" stores the slot's variable. The slot's record and the rest of
# the first 37268 bytes stay as they were; the sections hold, byte for
# byte, what the commands stored.
source "$(dirname "$0")/lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

game="$WORK/game"
"$GAME_WRITER" layout "$game" || fail "the game writer failed"
sav="$game/SORBE.SAV"
[ "$(stat -c %s "$sav")" = 37268 ] || fail "the written file has $(stat -c %s "$sav") bytes"
cp "$sav" "$WORK/before.sav"
cat >"$WORK/input" <<'LINES'
500 command 32773
800 click 267 416
LINES
timeout 120 "$PROG" --headless --max-ms 60000 --input "$WORK/input" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the layout game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(head -5 "$WORK/err.txt")"
flags=37268
vars=$((flags + 12))  # 4 + 64 / 8 bytes, a multiple of 4
[ "$(u32 "$sav" 108)" = $flags ] || fail "flag section at $(u32 "$sav" 108)"
[ "$(u32 "$sav" 112)" = $vars ] || fail "variable section at $(u32 "$sav" 112)"
[ "$(stat -c %s "$sav")" = $((vars + 4 + 4 * 8)) ] || fail "file size $(stat -c %s "$sav")"
# The header but its two section entries, and every slot, as written.
cmp -s <(head -c 108 "$WORK/before.sav") <(head -c 108 "$sav") || fail "a slot entry changed"
cmp -s <(tail -c +117 "$WORK/before.sav") <(head -c $flags "$sav" | tail -c +117) || fail "the slots changed"
# The flag section: op 56's record (16 flags: 3 and 10) over the reserved room.
[ "$(u32 "$sav" $flags)" = 16 ] || fail "flag count $(u32 "$sav" $flags)"
[ "$(od -An -tx1 -j $((flags + 4)) -N8 "$sav" | tr -d ' ')" = 0804000000000000 ] ||
  fail "flag bits $(od -An -tx1 -j $((flags + 4)) -N8 "$sav")"
# The variable section: its count, then positions 0-7.
[ "$(u32 "$sav" $vars)" = 8 ] || fail "variable count $(u32 "$sav" $vars)"
got=$(od -An -td4 -j $((vars + 4)) -N32 "$sav" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$got" = "0 0 77 77 5 4321 0 0" ] || fail "the variable section holds $got"
finish
