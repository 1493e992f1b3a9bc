# TRENK2's message box (op 179) on the real program: each box of the
# "messagebox" fixture game answered from --answers, each followed by a box
# with the code the answer stored. "A\nB" shows two lines; style 9 shows OK
# and stores 0; styles 1-5 store their answers' codes 1-6; a trail byte 0x5C
# before "n" is kept.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" messagebox "$game" || fail "the game writer failed"
cat >"$WORK/answers.txt" <<'ANSWERS'
ok
ok
cancel
ok
cancel
ok
yes
ok
no
ok
cancel
ok
retry
ok
abort
ok
ignore
ok
ok
ok
ANSWERS
timeout 120 "$PROG" --headless --answers "$WORK/answers.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the message boxes to the end"
c='[fixture-trenk2-messagebox]'
table="$(printf '%s\n' "$c A" "B" "$c answer=0" "$c nine" "$c answer=0" "$c s1" "$c answer=1" \
  "$c s2" "$c answer=2" "$c s2" "$c answer=3" "$c s3" "$c answer=1" "$c s4" "$c answer=4" \
  "$c s5" "$c answer=5" "$c s5" "$c answer=6" "$c 表n" "$c answer=0")"
got="$(cat "$WORK/err.txt")"
[ "$got" = "$table" ] || fail "the boxes and answers:
$(diff <(echo "$table") <(echo "$got"))"
finish
