# MASTOV's save and load through the scenario: the first run saves slot 3
# with op 239, changes the values and loads the slot, and "LOAD" sees the
# saved values and the slot's date; a second run of the program finds slot
# 3 in "MASTOV.SAV" and loads it. Companion programs mark the steps.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" saveload "$game" || fail "the game writer failed"
for n in first second never loadok loadbad; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done

timeout 120 "$PROG" --headless "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the first run"
[ "$(tr '\n' ' ' <"$game/log.txt")" = "first loadok " ] || fail "first run: $(cat "$game/log.txt")"
size=$(stat -c %s "$game/MASTOV.SAV" 2>/dev/null || echo 0)
[ "$size" = 37610 ] || fail "the save file is $size bytes, wanted the 7376-byte blocks and one 30234-byte slot"
# Slot 3's entry: offset 7376, size 30234, tag 6.
entry=$(od -An -tu4 -j $((3344 + 3 * 64)) -N 12 "$game/MASTOV.SAV" | tr -s ' ')
[ "$entry" = " 7376 30234 6" ] || fail "slot 3's entry is$entry"

rm -f "$game/log.txt"
timeout 120 "$PROG" --headless "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "the second run"
[ "$(tr '\n' ' ' <"$game/log.txt")" = "second loadok " ] || fail "second run: $(cat "$game/log.txt")"
size=$(stat -c %s "$game/MASTOV.SAV" 2>/dev/null || echo 0)
[ "$size" = 37610 ] || fail "the second run changed the save file's size to $size"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
finish
