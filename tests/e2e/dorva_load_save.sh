# DORVA's load and save commands. With the script's own menus switched on
# (the "loadsys" game): LOAD at 500 ms leaves START's 1500 ms wait running
# (nothing has run by 1200 ms) and "LOADSYS" runs once it has ended, in
# place of the rest of START; SAVE likewise runs "SAVESYS"; the title
# command asks its question and Yes runs "TITLE". Without them (the "sheet"
# game): SAVE opens the save pages, slot 1 is saved (the container made),
# the script changes variable 5, LOAD opens the load pages, slot 1 loads
# and "LOAD" runs with the slot's variables.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" loadsys "$game" || fail "the game writer failed"
programs "$game" LOADSYS SAVESYS TITLE WAITED
log() { tr '\n' ' ' 2>/dev/null <"$game/log.txt"; }

printf '500 command 32773\n' >"$WORK/load.txt"
timeout 120 "$PROG" --headless --max-ms 1200 --input "$WORK/load.txt" "$game" 2>"$WORK/err1.txt"
expect_quiet "$WORK/err1.txt"
[ -z "$(log)" ] || fail "the load command ended the running wait: $(log)"
rm -f "$game/log.txt"
timeout 120 "$PROG" --headless --max-ms 8000 --input "$WORK/load.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "LOADSYS"
expect_quiet "$WORK/err2.txt"
[ "$(log)" = "LOADSYS " ] || fail "LOAD ran: $(log)"
rm -f "$game/log.txt"

printf '500 command 32774\n' >"$WORK/save.txt"
timeout 120 "$PROG" --headless --max-ms 8000 --input "$WORK/save.txt" "$game" 2>"$WORK/err3.txt"
expect_status 0 $? "SAVESYS"
[ "$(log)" = "SAVESYS " ] || fail "SAVE ran: $(log)"
rm -f "$game/log.txt"

printf '500 command 32800\n' >"$WORK/title.txt"
timeout 120 "$PROG" --headless --max-ms 8000 --answer yes --input "$WORK/title.txt" "$game" 2>"$WORK/err4.txt"
expect_status 0 $? "TITLE"
grep -q 'タイトルに戻ります。よろしいですか？' "$WORK/err4.txt" || fail "no title question: $(cat "$WORK/err4.txt")"
[ "$(log)" = "TITLE " ] || fail "the title command ran: $(log)"
[ -e "$game/DORVA.SAV" ] && fail "the commands left DORVA.SAV"

sheet="$WORK/sheet"
"$GAME_WRITER" sheet "$sheet" || fail "the game writer failed (sheet)"
programs "$sheet" L1234 LX
cat >"$WORK/sheet.txt" <<'LINES'
500 command 32774
700 control click 1011
800 control click 1
900 control click 2
3000 command 32773
3200 control click 1011
3300 control click 1
LINES
timeout 120 "$PROG" --headless --max-ms 60000 --input "$WORK/sheet.txt" "$sheet" 2>"$WORK/err5.txt"
expect_status 0 $? "the sheet game"
expect_quiet "$WORK/err5.txt"
[ -s "$sheet/DORVA.SAV" ] || fail "the save made no container"
[ "$(tr '\n' ' ' <"$sheet/log.txt" 2>/dev/null)" = "L1234 " ] ||
  fail "LOAD did not run with the slot's variables: $(cat "$sheet/log.txt" 2>/dev/null)"
finish
