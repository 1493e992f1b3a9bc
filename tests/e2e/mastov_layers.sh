# MASTOV's layers on the screen: a background from a container in layer 0
# and a character with alpha drawn over it by op 87 as a transparent draw, a
# constant blend and a blend through its alpha; the screenshot is the
# picture the game writer computed from the same images.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" layers "$game" || fail "the game writer failed"
timeout 120 "$PROG" --headless --screenshot "$WORK/shot.bmp" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the layer game to its end"
expect_quiet "$WORK/err.txt"
[ -f "$WORK/shot.bmp" ] || fail "no screenshot"
cmp -s "$WORK/shot.bmp" "$game/EXPECTED.BMP" || fail "the screen is not the composed picture"
finish
