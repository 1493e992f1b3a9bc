# SORBE on its "persistent" game, its scenario enciphered with SORBE's own
# tables: the run ends by itself with status 0 and leaves "SORBE.SAV" byte
# for byte as the layout has it with the stores a SORBE context starts with
# (1024 flags, 256 variables: slots of 224 + 128 + 4 x 256 = 1376 bytes): the
# header with the two section offsets, 27 empty slots (37268 bytes in all),
# the flag section reserved for 2048 flags (260 bytes), the variable section
# for 2048 variables, holding the value 7 at its first position, which the
# scenario stores only once its jump on auto mode was taken. A second run
# keeps the file byte for byte (the counts stored are taken, the same value
# stored).
source "$(dirname "$0")/lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
# put32 FILE AT VALUE: a little-endian u32 written into FILE at AT.
put32() {
  local v=$3
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

game="$WORK/game"
"$GAME_WRITER" persistent "$game" || fail "the game writer failed"
timeout 120 "$PROG" --headless "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the persistent game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
sav="$game/SORBE.SAV"
[ -f "$sav" ] || fail "no save file"
slot=1376
flags=$((116 + 27 * slot))
[ "$flags" = 37268 ] || fail "the sections' place is $flags"
vars=$((flags + 260))
# The file the layout gives, field by field.
want="$WORK/want.sav"
head -c $((vars + 4 + 4 * 2048)) /dev/zero >"$want"
put32 "$want" 108 $flags
put32 "$want" 112 $vars
put32 "$want" $flags 2048
put32 "$want" $vars 2048
put32 "$want" $((vars + 4)) 7
[ "$(stat -c %s "$sav")" = "$(stat -c %s "$want")" ] || fail "file size $(stat -c %s "$sav"), wanted $(stat -c %s "$want")"
[ "$(u32 "$sav" 108)" = "$flags" ] || fail "flag section at $(u32 "$sav" 108)"
[ "$(u32 "$sav" 112)" = "$vars" ] || fail "variable section at $(u32 "$sav" 112)"
cmp "$want" "$sav" >&2 || fail "the file differs from the layout's"
cp "$sav" "$WORK/first.sav"
timeout 120 "$PROG" --headless "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "the second run"
cmp -s "$WORK/first.sav" "$sav" || fail "the second run changed the save file"
finish
