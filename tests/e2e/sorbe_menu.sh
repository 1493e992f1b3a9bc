# SORBE's popup menu on its "menu" game, whose script disabled right click:
# a right click opens the menu all the same; End and Enter take its last
# item, "ゲーム終了(&Q)", whose question is answered Yes and the program ends
# long before its wait does. Closed with Escape, the menu does nothing.
source "$(dirname "$0")/lib.sh"

game="$WORK/game"
"$GAME_WRITER" menu "$game" || fail "the game writer failed"
printf '500 rclick 100 100\n700 key end\n800 key return\n' >"$WORK/quit"
timeout 120 "$PROG" --headless --max-ms 300000 --answer yes --input "$WORK/quit" "$game" >"$WORK/out.txt" 2>"$WORK/err.txt"
expect_status 0 $? "the quit from the menu"
grep -q 'ゲームを終了します。よろしいですか？' "$WORK/err.txt" || fail "no quit question: $(cat "$WORK/err.txt")"

printf '500 rclick 100 100\n700 key escape\n900 click 320 240\n' >"$WORK/closed"
timeout 120 "$PROG" --headless --max-ms 3000 --input "$WORK/closed" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the menu closed"
grep -q . "$WORK/err2.txt" && fail "unexpected output: $(cat "$WORK/err2.txt")"
finish
