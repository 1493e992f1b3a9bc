# MASTOV's save and load through the scenario: the first run saves slot 3
# with op 239, changes the values and loads the slot, and "LOAD" sees the
# saved values and the slot's date; a second run of the program finds slot
# 3 in "MASTOV.SAV" and loads it. Companion programs mark the steps. In
# the first run F3 during a message wait quick-saves slot 50 with the
# looping effect in its tail.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" saveload "$game" || fail "the game writer failed"
for n in first second never loadok loadbad; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done

sox -n -r 22050 -c 2 -b 16 "$WORK/tone.wav" synth 0.5 sine 3000 vol 0.5 &&
  oggenc -Q -o "$game/SE/LOOP.OGG" "$WORK/tone.wav" || fail "no tone"
printf '300 keydown f3\n350 keyup f3\n600 down left 320 240\n650 up left 320 240\n' >"$WORK/input.txt"

timeout 120 "$PROG" --headless --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the first run"
[ "$(tr '\n' ' ' <"$game/log.txt")" = "first loadok " ] || fail "first run: $(cat "$game/log.txt")"
size=$(stat -c %s "$game/MASTOV.SAV" 2>/dev/null || echo 0)
[ "$size" = 67844 ] || fail "the save file is $size bytes, wanted the 7376-byte blocks and two 30234-byte slots"
# Slot 3's entry: after the quick slot, size 30234, tag 6.
entry=$(od -An -tu4 -j $((3344 + 3 * 64)) -N 12 "$game/MASTOV.SAV" | tr -s ' ')
[ "$entry" = " 37610 30234 6" ] || fail "slot 3's entry is$entry"
# The quick save: slot 50's entry. Its tail and slot 3's (saved after it,
# with the state the quick save prepared) hold channel 3's name and loop state.
read -r quick size tag <<<"$(od -An -tu4 -j $((3344 + 50 * 64)) -N 12 "$game/MASTOV.SAV")"
[ "$quick $size $tag" = "7376 30234 53" ] || fail "slot 50's entry is $quick $size $tag"
for record in 7376 37610; do
  tail=$((record + 20952 + 256 + 8192))
  name=$(dd if="$game/MASTOV.SAV" bs=1 skip=$((tail + 3 * 13)) count=4 2>/dev/null)
  [ "$name" = LOOP ] || fail "the record at $record: channel 3's saved name is '$name'"
  loop=$(od -An -tu1 -j $((tail + 533 + 3)) -N 1 "$game/MASTOV.SAV" | tr -d ' ')
  [ "$loop" = 1 ] || fail "the record at $record: channel 3's saved loop state is $loop"
done

rm -f "$game/log.txt"
timeout 120 "$PROG" --headless --audio-out "$WORK/out.wav" "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "the second run"
[ "$(tr '\n' ' ' <"$game/log.txt")" = "second loadok " ] || fail "second run: $(cat "$game/log.txt")"
size=$(stat -c %s "$game/MASTOV.SAV" 2>/dev/null || echo 0)
[ "$size" = 67844 ] || fail "the second run changed the save file's size to $size"
# The second run plays nothing before the load: the loop heard is the one
# the slot kept, played again by op 190.
level() {
  sox "$WORK/out.wav" -n trim "$1" "=$2" sinc 2850-3150 stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
awk -v l="$(level 0.2 0.8)" 'BEGIN { exit !(l > 0.05) }' || fail "the saved loop is not heard after the load: $(level 0.2 0.8)"
expect_quiet "$WORK/err.txt"
finish
