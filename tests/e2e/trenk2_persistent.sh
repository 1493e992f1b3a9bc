# Where TRENK2's and TRENK's save file puts the persistent records, on the
# "persistent" games (fixtures/trenk2_game_writer.h): op 72 reserves 100
# flags and 10 variables, op 73 stores variable 5 (1234) at position 0 of
# the variable record, op 239 saves slot 3.
# - A new file: the flag record at 5456 + 30 x 138312 = 4154816, after the
#   room of all 30 slots (240 x 180 thumbnails, 2048 flags and variables),
#   the variable record right after it, both byte for byte (the count, then
#   the packed flags and 4 more bytes padded to a multiple of 4; the count,
#   then 4 bytes a variable); the slot saved afterwards at the file's end.
# - A file whose slot 2 record lies past 4154816: the records at the file's
#   end, after it; slot 2 keeps its place and every byte; slot 3 after them.
#   $1 the program, $2 a work folder, $3 write_trenk2_game, $4 its name
source "$(dirname "$0")/lib.sh"
NAME="$4"
BASE=$(echo "$NAME" | tr a-z A-Z)
WRITER_BASE=()
[ "$NAME" = trenk ] && WRITER_BASE=(TRENK)
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
hex() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -d ' \n'; }
zeros() { printf '%*s' $((2 * $1)) '' | tr ' ' 0; }
AFTER_SLOTS=$((5456 + 30 * 138312))
SLOT=138312
FLAG_RECORD="64000000$(zeros 20)"
VARIABLE_RECORD="0a000000d2040000$(zeros 36)"

# run KIND: the game of that kind in its own folder to its end; the folder
# left in $game, its save file in $sav.
run() {
  game="$WORK/$1"
  "$GAME_WRITER" "$1" "$game" "${WRITER_BASE[@]}" || fail "the game writer failed"
  sav="$game/$BASE.SAV"
  [ -f "$sav" ] && cp "$sav" "$WORK/$1.before"
  timeout 120 "$PROG" --headless --max-ms 20000 "$game" 2>"$WORK/$1.err"
  expect_status 0 $? "the $1 game"
  grep -q . "$WORK/$1.err" && fail "$1: unexpected output: $(head -5 "$WORK/$1.err")"
  [ -f "$sav" ] || fail "$1: no $BASE.SAV"
  [ "$NAME" = trenk ] && [ -e "$game/TRENK2.SAV" ] && fail "$1: TRENK wrote TRENK2.SAV"
}
# records AT: the flag record at AT, the variable record right after it.
records() {
  local flags vars
  flags=$(u32 "$sav" $((3344 + 64 * 30))) vars=$(u32 "$sav" $((3344 + 64 * 31)))
  [ "$flags" = "$1" ] || fail "$2: the flag record at $flags, not $1"
  [ "$vars" = $(($1 + 24)) ] || fail "$2: the variable record at $vars, not $(($1 + 24))"
  [ "$(hex "$sav" "$flags" 24)" = "$FLAG_RECORD" ] || fail "$2: the flag record $(hex "$sav" "$flags" 24)"
  [ "$(hex "$sav" "$vars" 44)" = "$VARIABLE_RECORD" ] || fail "$2: the variable record $(hex "$sav" "$vars" 44)"
}
# slot N AT: slot N's record at AT, whole, variable 5 VALUE.
slot() {
  local at
  at=$(u32 "$sav" $((3344 + 64 * $1)))
  [ "$at" = "$2" ] || fail "slot $1 at $at, not $2"
  [ "$(stat -c %s "$sav")" -ge $(($2 + SLOT)) ] || fail "slot $1's record is cut: the file is $(stat -c %s "$sav") bytes"
  [ "$(u32 "$sav" $(($2 + 16 + 40 + 240 * 180 * 3 + 160 + 256 + 4 * 5)))" = "$3" ] || fail "slot $1's variable 5"
}

run persistent
records $AFTER_SLOTS "a new file"
slot 3 $((AFTER_SLOTS + 24 + 44)) 1234
[ "$(stat -c %s "$sav")" = $((AFTER_SLOTS + 24 + 44 + SLOT)) ] || fail "a new file: $(stat -c %s "$sav") bytes"
for s in 0 1 2 4 29; do
  [ "$(u32 "$sav" $((3344 + 64 * s)))" = 0 ] || fail "a new file: slot $s is used"
done

run persistent-late
late=$((AFTER_SLOTS + 100))
records $((late + SLOT)) "a slot past the slots' room"
slot 2 $late 77
slot 3 $((late + SLOT + 24 + 44)) 1234
# Every byte after the directory up to the old end as it was.
cmp -s <(tail -c +5457 "$WORK/persistent-late.before") <(head -c $((late + SLOT)) "$sav" | tail -c +5457) ||
  fail "a slot past the slots' room: the old records changed"
finish
