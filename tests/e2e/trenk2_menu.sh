# TRENK2's right button and popup menu on the "menu" game (fixtures/
# trenk2_game_writer.h). A right click on the shown window hides the
# windows, a second shows them, and a click then goes on with the text
# (NEXT, DONE). A right click elsewhere opens the menu; its last item asks
# the quit question: Yes ends the program with status 0 before the text is
# read; No lets the script go on after the click. Tab with the pointer off
# the screen opens the menu all the same. Enter's press at the click wait
# goes on; an Enter held from before the wait does not.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" menu "$game" || fail "the game writer failed"
for n in next done; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }

{
  echo "1000 shot $WORK/shown.bmp"
  echo "1100 rclick 200 400"
  echo "1400 shot $WORK/hidden.bmp"
  echo "1500 rclick 200 400"
  echo "1800 shot $WORK/back.bmp"
  echo "2000 click 320 400"
} >"$WORK/hide.txt"
timeout 120 "$PROG" --headless --max-ms 4000 --input "$WORK/hide.txt" "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the hide run"
expect_quiet "$WORK/err1.txt"
for f in shown hidden back; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
differ "$WORK/shown.bmp" "$WORK/hidden.bmp" || fail "the right click on the window did not hide it"
differ "$WORK/shown.bmp" "$WORK/back.bmp" && fail "the second right click did not show the window"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "next done " ] || fail "the text did not go on: $(cat "$game/log.txt" 2>/dev/null)"
rm -f "$game/log.txt"

printf '1000 rclick 100 100\n1200 key end\n1300 key return\n' >"$WORK/quit.txt"
timeout 120 "$PROG" --headless --max-ms 300000 --answer yes --input "$WORK/quit.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the quit from the menu"
grep -q 'ゲームを終了します。よろしいですか？' "$WORK/err2.txt" || fail "no quit question: $(cat "$WORK/err2.txt")"
[ -f "$game/log.txt" ] && fail "the script ran on after Yes: $(cat "$game/log.txt")"

printf '1000 rclick 100 100\n1200 key end\n1300 key return\n1800 click 320 400\n' >"$WORK/no.txt"
timeout 120 "$PROG" --headless --max-ms 4000 --answer no --input "$WORK/no.txt" "$game" 2>"$WORK/err3.txt"
expect_status 0 $? "the quit declined"
grep -q 'ゲームを終了します。よろしいですか？' "$WORK/err3.txt" || fail "no quit question after No"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "next done " ] || fail "the script did not go on after No: $(cat "$game/log.txt" 2>/dev/null)"
rm -f "$game/log.txt"

# Enter's press at the click wait goes on at once, before any release; a
# press from before the wait (held into it and let go there) does nothing.
printf '1000 keydown return\n' >"$WORK/enter.txt"
timeout 120 "$PROG" --headless --max-ms 3000 --input "$WORK/enter.txt" "$game" 2>"$WORK/err5.txt"
expect_status 0 $? "the Enter run"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "next done " ] || fail "Enter's press did not go on: $(cat "$game/log.txt" 2>/dev/null)"
rm -f "$game/log.txt"
printf '1 keydown return\n1500 keyup return\n' >"$WORK/held.txt"
timeout 120 "$PROG" --headless --max-ms 3000 --input "$WORK/held.txt" "$game" 2>"$WORK/err6.txt"
expect_status 0 $? "the held Enter run"
[ -f "$game/log.txt" ] && fail "an Enter held from before the wait went on: $(cat "$game/log.txt")"

printf '1000 move 700 100\n1100 key tab\n1300 key end\n1400 key return\n' >"$WORK/tab.txt"
timeout 120 "$PROG" --headless --max-ms 300000 --answer yes --input "$WORK/tab.txt" "$game" 2>"$WORK/err4.txt"
expect_status 0 $? "the quit by Tab's menu"
grep -q 'ゲームを終了します。よろしいですか？' "$WORK/err4.txt" || fail "Tab opened no menu: $(cat "$WORK/err4.txt")"
finish
