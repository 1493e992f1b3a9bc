# TRENK2's message window on the "frame" game: op 33's second name is the
# face, drawn over the frame at the window's top left and under the text;
# op 39 makes the text 28 pixels high, op 40 bold with the shadow, which op
# 249 makes red. Exit 0 at the end.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" frame "$game" || fail "the game writer failed"
echo "1500 shot $WORK/frame.bmp" >"$WORK/input.txt"
timeout 300 "$PROG" --headless --max-ms 5000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the frame game"
[ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
[ -f "$WORK/frame.bmp" ] || fail "no shot"
pixel() { convert "$WORK/frame.bmp" -format "%[hex:p{$1}]" info: 2>/dev/null | cut -c1-6; }
[ "$(pixel 5,345)" = AA0000 ] || fail "no face at the window's top left ($(pixel 5,345))"
[ "$(pixel 45,345)" = 203040 ] || fail "no frame beside the face ($(pixel 45,345))"
# The squares at font size 28 stand 28 pixels apart from x 16: x 42 falls
# between them and x 64 inside the second (at size 20 the other way round).
white() { case "$(pixel "$1")" in F[0-9A-F]F[0-9A-F]F[0-9A-F]) return 0 ;; esac; return 1; }
white 64,370 || fail "the text is not at font size 28 (64,370 is $(pixel 64,370))"
white 42,370 && fail "the text is not at font size 28 (42,370 is white)"
white 25,365 || fail "the text is not drawn over the face ($(pixel 25,365))"
# The shadow's red, half over the frame, right of and under the squares.
red=$(convert "$WORK/frame.bmp" -crop 80x70+16+346 +repage -fx 'r > 0.5 && g < 0.2 ? 1 : 0' -format '%[fx:mean]' info:)
awk -v a="$red" 'BEGIN { exit !(a + 0 > 0.005) }' || fail "no red shadow ($red)"
finish
