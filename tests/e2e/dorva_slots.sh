# DORVA's save slots from the script (op 239) on its "slots" game: the load
# of an unused slot shows "セーブデータがありません。" and changes nothing;
# slot 3 is saved into a new container, its save time is the headless
# clock's year 2000 and it is the newest slot; its load runs "LOAD" with
# the saved variable 5 (1234, not the 3 set after the save) and not the
# rest of START. Then, on the "slotload" game over that container: loaded
# whole it runs "LOAD" again; cut by one byte it shows "セーブデータの読み込み
# に失敗しました。", applies nothing and START goes on.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" slots "$game" || fail "the game writer failed"
programs "$game" Y2000 YX N3 NX Z3 ZX L1234 LX
timeout 120 "$PROG" --headless --max-ms 20000 "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the slots game"
grep -q 'セーブデータがありません。' "$WORK/err1.txt" || fail "no message for the unused slot: $(cat "$WORK/err1.txt")"
grep -v 'セーブデータがありません。$' "$WORK/err1.txt" >"$WORK/rest1.txt"
expect_quiet "$WORK/rest1.txt"
[ -s "$game/DORVA.SAV" ] || fail "the save made no container"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "Y2000 N3 L1234 " ] ||
  fail "the slot's time, the newest slot or LOAD: $(cat "$game/log.txt" 2>/dev/null)"

load="$WORK/load"
"$GAME_WRITER" slotload "$load" || fail "the game writer failed (slotload)"
programs "$load" F0 FX L1234 LX
cp "$game/DORVA.SAV" "$load/DORVA.SAV"
timeout 120 "$PROG" --headless --max-ms 20000 "$load" 2>"$WORK/err2.txt"
expect_status 0 $? "the slotload game"
expect_quiet "$WORK/err2.txt"
[ "$(tr '\n' ' ' <"$load/log.txt" 2>/dev/null)" = "L1234 " ] ||
  fail "the whole slot did not load: $(cat "$load/log.txt" 2>/dev/null)"

rm -f "$load/log.txt"
truncate -s -1 "$load/DORVA.SAV"
timeout 120 "$PROG" --headless --max-ms 20000 "$load" 2>"$WORK/err3.txt"
expect_status 0 $? "the slotload game on a cut slot"
grep -q 'セーブデータの読み込みに失敗しました。' "$WORK/err3.txt" ||
  fail "no message for the cut slot: $(cat "$WORK/err3.txt")"
grep -v 'セーブデータの読み込みに失敗しました。$' "$WORK/err3.txt" >"$WORK/rest3.txt"
expect_quiet "$WORK/rest3.txt"
[ "$(tr '\n' ' ' <"$load/log.txt" 2>/dev/null)" = "F0 " ] ||
  fail "the cut slot applied something or ran LOAD: $(cat "$load/log.txt" 2>/dev/null)"
finish
