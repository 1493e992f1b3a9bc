# PELIM's Enter at a page's click wait on the "history" game (fixtures/
# trenk2_game_writer.h): its press goes on to the next page as a left click
# on the window does (the same picture, "TWO" in place of "ONE"), with no
# press of the mouse before it; a left release off the window with no press
# before it goes on to nothing.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" history "$game" || fail "the game writer failed"
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
run() {  # run NAME: the input $WORK/NAME.txt, its shots, its standard error
  timeout 120 "$PROG" --headless --max-ms 2000 --input "$WORK/$1.txt" "$game" 2>"$WORK/err_$1.txt"
  expect_status 0 $? "the $1 run"
  expect_quiet "$WORK/err_$1.txt" "$1: "
}
printf '1000 shot %s\n1100 keydown return\n1200 keyup return\n1600 shot %s\n' "$WORK/one.bmp" "$WORK/enter.bmp" \
  >"$WORK/enter.txt"
run enter
printf '1100 click 320 400\n1600 shot %s\n' "$WORK/click.bmp" >"$WORK/click.txt"
run click
printf '1100 up left 700 500\n1600 shot %s\n' "$WORK/outside.bmp" >"$WORK/outside.txt"
run outside
for f in one enter click outside; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
same "$WORK/one.bmp" "$WORK/enter.bmp" && fail "Enter at the click wait did not go on"
same "$WORK/click.bmp" "$WORK/enter.bmp" || fail "Enter did not show the page a click shows"
same "$WORK/one.bmp" "$WORK/outside.bmp" || fail "a release off the window without a press went on"
finish
