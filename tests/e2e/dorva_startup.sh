# DORVA on its fixture games: the timer game runs START to op 0 with status
# 0 and nothing on standard error, writes "UserSetup" back into DORVA.SUF,
# and leaves no "DORVA.SAV" (nothing was saved) and no other program's
# files; a "CDDA" folder of the game folder, unreadable, changes nothing (no
# CD player is made). The quit game: the menu's quit command asks its
# question and Yes ends with status 0, the close box ends at once without
# one; either way the container then holds the run's read marks alone.
#   $4: TRENK2, whose menu game hides the message windows where DORVA's
#   right click only opens the menu.
source "$(dirname "$0")/lib.sh"
TRENK2="$4"
quit_question='ゲームを終了します。よろしいですか？'

game="$WORK/game"
"$GAME_WRITER" timer "$game" || fail "the game writer failed"
mkdir -p "$game/CDDA"
cp "$game/DORVA.SUF" "$game/CDDA/TRACK02.WAV"
chmod 000 "$game/CDDA"
timeout 120 "$PROG" --headless "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the timer game to its end"
chmod 755 "$game/CDDA"
expect_quiet "$WORK/err1.txt"
grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/DORVA.SUF" ||
  fail "UserSetup not written back: $(cat -A "$game/DORVA.SUF")"
[ -e "$game/DORVA.SAV" ] && fail "a run that saved nothing left DORVA.SAV"
for other in TRENK2 KOLVEN; do
  [ -e "$game/$other.SUF" ] || [ -e "$game/$other.SAV" ] && fail "wrote $other's files"
done

quit="$WORK/quit"
"$GAME_WRITER" quit "$quit" || fail "the game writer failed (quit)"
printf '1000 rclick 100 100\n1200 key end\n1300 key return\n' >"$WORK/quit.txt"
timeout 120 "$PROG" --headless --max-ms 30000 --answer yes --input "$WORK/quit.txt" "$quit" 2>"$WORK/err2.txt"
expect_status 0 $? "the quit from the menu"
grep -q "$quit_question" "$WORK/err2.txt" || fail "no quit question: $(cat "$WORK/err2.txt")"
cmp -s "$quit/DORVA.SAV" "$quit/expected.SAV" || fail "after the quit the container is not the read marks alone"

rm -f "$quit/DORVA.SAV"
printf '1000 close\n' >"$WORK/close.txt"
timeout 120 "$PROG" --headless --max-ms 30000 --answer no --input "$WORK/close.txt" "$quit" 2>"$WORK/err3.txt"
expect_status 0 $? "the close box"
expect_quiet "$WORK/err3.txt"
cmp -s "$quit/DORVA.SAV" "$quit/expected.SAV" || fail "after the close box the container is not the read marks alone"

# A right click on the shown message window with the hiding switch on:
# TRENK2 hides the windows, DORVA opens the menu (Esc closes it) and hides
# nothing; its second right click opens the menu again; Tab with the
# pointer far right opens it too (its quit command taken).
menu="$WORK/menu"
"$GAME_WRITER" menu "$menu" || fail "the game writer failed (menu)"
programs "$menu" next done
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
{
  echo "1000 shot $WORK/shown.bmp"
  echo "1100 rclick 200 400"
  echo "1300 key escape"
  echo "1400 shot $WORK/after.bmp"
  echo "1500 rclick 200 400"
  echo "1700 key end"
  echo "1800 key return"
} >"$WORK/menu.txt"
timeout 120 "$PROG" --headless --max-ms 30000 --answer yes --input "$WORK/menu.txt" "$menu" 2>"$WORK/err4.txt"
expect_status 0 $? "DORVA's menu twice"
grep -q "$quit_question" "$WORK/err4.txt" || fail "the second right click opened no menu: $(cat "$WORK/err4.txt")"
differ "$WORK/shown.bmp" "$WORK/after.bmp" && fail "DORVA's right click changed the screen"

trenk2_menu="$WORK/trenk2_menu"
"$(dirname "$GAME_WRITER")/write_trenk2_game" menu "$trenk2_menu" || fail "TRENK2's writer failed"
printf '1000 shot %s\n1100 rclick 200 400\n1400 shot %s\n' "$WORK/t_shown.bmp" "$WORK/t_hidden.bmp" >"$WORK/t.txt"
timeout 120 "$TRENK2" --headless --max-ms 2000 --input "$WORK/t.txt" "$trenk2_menu" 2>/dev/null
differ "$WORK/t_shown.bmp" "$WORK/t_hidden.bmp" || fail "TRENK2's right click on the same game hid nothing"

printf '1000 move 630 10\n1100 key tab\n1300 key end\n1400 key return\n' >"$WORK/tab.txt"
timeout 120 "$PROG" --headless --max-ms 30000 --answer yes --input "$WORK/tab.txt" "$menu" 2>"$WORK/err5.txt"
expect_status 0 $? "the quit by Tab's menu"
grep -q "$quit_question" "$WORK/err5.txt" || fail "Tab opened no menu: $(cat "$WORK/err5.txt")"
finish
