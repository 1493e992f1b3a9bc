# SORBE's op 253 on its "screenimage" game: the screen-save dialog opens
# over the game and, driven by control id, its OK writes layer 0 as it was
# when the request came (the picture with the coded text over it) into the
# game's "BMP" folder as SHOT000.bmp, a 640 x 480 24-bit BMP; the script
# goes on to its end.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_sorbe_shot"
game="$WORK/game"
"$GAME_WRITER" screenimage "$game" || fail "the game writer failed"
echo "1000 control click 1" >"$WORK/input.txt"
timeout 300 "$PROG" --headless --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the screen-image game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
shot="$game/BMP/SHOT000.bmp"
if [ ! -f "$shot" ]; then
  fail "no screen image was written: $(ls "$game" "$game/BMP" 2>&1 | tr '\n' ' ')"
else
  [ "$(stat -c %s "$shot")" = 921654 ] || fail "the screen image is $(stat -c %s "$shot") bytes, not a 640x480 24-bit BMP"
  [ "$(head -c 2 "$shot")" = BM ] || fail "the screen image is not a BMP"
  "$CHECK" text "$shot" >"$WORK/text.txt" || fail "the screen image: $(cat "$WORK/text.txt")"
fi
finish
