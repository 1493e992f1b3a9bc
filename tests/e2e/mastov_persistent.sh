# MASTOV's persistent records through the program. The fixture game
# "persistent" reserves the records for 100 flags and 50 variables (op 72),
# writes flags 20-27 at record position 30 (op 73), rewrites the flag record
# with flags 10-40 (op 56: count 31), reads 5 flags at position 32 into
# 520-524 (op 74) and writes them at 40, reads flags 610-645 (op 57: 31 from
# the record, the rest cleared) and writes 618-625 at 56; it writes 5
# variables at position 48 (cut to 2 at the persistent count), reads 3 at 49
# (cut to 1) and writes that one at 0. Positioned transfers are cut at the
# persistent counts the script holds, not at the count a record stores, so
# bits 32 and 33 that op 73 wrote come back after op 56. The records are
# checked byte for byte, and the script's own checks (FLAGS, CLEARED, VARS).
source "$(dirname "$0")/lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
bytes() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
zeros() { local i out=""; for ((i = 0; i < $1; i++)); do out+=" 00"; done; echo "${out# }"; }

game="$WORK/game"
"$GAME_WRITER" persistent "$game" || fail "the game writer failed"
programs "$game" FLAGS CLEARED VARS DONE
timeout 120 "$PROG" --headless --max-ms 1500 "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the persistent game"
expect_quiet "$WORK/err.txt"
[ "$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')" = "FLAGS CLEARED VARS DONE " ] ||
  fail "the script's checks ran as: $(cat "$game/log.txt" 2>/dev/null)"

save="$game/MASTOV.SAV"
entry() { echo $((3344 + 64 * $1)); }
flags_at=$(u32 "$save" "$(entry 60)")
vars_at=$(u32 "$save" "$(entry 61)")
[ "$(u32 "$save" $(($(entry 60) + 4)))" = 24 ] || fail "the flag record's room is not 24 bytes"
[ "$(u32 "$save" $(($(entry 60) + 8)))" = 1 ] || fail "the flag record's tag is not 1"
[ "$(u32 "$save" $(($(entry 61) + 4)))" = 204 ] || fail "the variable record's room is not 204 bytes"
# Count 31 (op 56), then: flags 10-40 (op 56), bits 32-37 of op 73 at 30
# (flags 22-27), bits 40-41 (flags 520-521, read at 32), bits 56-63 (flags
# 618-625, bits 8-15 by op 57), the rest of the room zero.
want_flags="1f 00 00 00 00 34 02 00 23 03 00 34 $(zeros 12)"
[ "$(bytes "$save" "$flags_at" 24)" = "$want_flags" ] ||
  fail "the flag record: $(bytes "$save" "$flags_at" 24), wanted $want_flags"
# Count 50; position 0 the value read at 49, 48 and 49 variables 7 and 8.
want_vars="32 00 00 00 fe ff ff ff $(zeros 188) 44 33 22 11 fe ff ff ff"
[ "$(bytes "$save" "$vars_at" 204)" = "$want_vars" ] || fail "the variable record: $(bytes "$save" "$vars_at" 204)"
finish
