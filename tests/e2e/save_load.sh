# Save and load through the scenario: the first run saves variables into
# slot 3, changes them and loads the slot, and "LOAD" sees the saved values;
# a second run of the program finds slot 3 in the save file and loads it.
# Companion programs of the game folder mark the steps in a log.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" saveload "$game" || fail "the game writer failed"
for n in first second loadok loadbad; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done

"$PROG" --headless --max-ms 60000 "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the first run"
[ "$(tr '\n' ' ' <"$game/log.txt")" = "first loadok " ] || fail "first run: $(cat "$game/log.txt")"
size=$(stat -c %s "$game/KOLVEN.SAV" 2>/dev/null || echo 0)
[ "$size" = 36184 ] || fail "the save file is $size bytes, wanted the 6736-byte blocks and one 29448-byte slot"

rm -f "$game/log.txt"
"$PROG" --headless --max-ms 60000 "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "the second run"
[ "$(tr '\n' ' ' <"$game/log.txt")" = "second loadok " ] || fail "second run: $(cat "$game/log.txt")"
size=$(stat -c %s "$game/KOLVEN.SAV" 2>/dev/null || echo 0)
[ "$size" = 36184 ] || fail "the second run changed the save file's size to $size"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
finish
