# SORBE's sprite animations on its "sprites" game: ops 101, 102, 104, 100
# and 92 start a looping and a one-shot animation whose bound variables
# follow their frames (the scenario records them by running a program per
# value), a text's code 0x0B plays a third one to its last frame, op 93
# stops the looping one on its frame, op 105 frees the layer so that
# playing again does nothing, and the menu's return to the title
# (command 32800) while a slot plays leaves every slot stopped and reset
# before "TITLE" runs: its variable changes no more, even after a play.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" sprites "$game" || fail "the game writer failed"
for prefix in p a x c d e s t u v; do
  for v in 0 1 2 3; do
    printf '#!/bin/sh\necho %s%s >>log.txt\n' "$prefix" "$v" >"$game/$prefix$v"
    chmod +x "$game/$prefix$v"
  done
done
echo "2000 command 32800" >"$WORK/input.txt"
timeout 300 "$PROG" --headless --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the sprites game to its end"
# The menu's question (answered with its first button, yes) is all there is.
grep -v 'タイトルに戻ります。よろしいですか？$' "$WORK/err.txt" | grep -q . && fail "unexpected output: $(cat "$WORK/err.txt")"
grep -q 'タイトルに戻ります。よろしいですか？$' "$WORK/err.txt" || fail "the return to the title was not asked"
log="$game/log.txt"
[ -f "$log" ] || fail "nothing was recorded"
value() { grep "^$1" "$log" | tr -d "$1" | tr '\n' ' ' | sed 's/ $//'; }
seen=$(value p)
[ "$(echo "$seen" | wc -w)" = 12 ] || fail "the looping slot's records: $seen"
echo "$seen" | grep -q '[^012 ]' && fail "a frame outside the animation: $seen"
[ "$(echo "$seen" | tr ' ' '\n' | sort -u | wc -l)" -ge 2 ] || fail "the looping slot's variable did not follow: $seen"
[ "$(value a)" = 1 ] || fail "the one-shot slot ended on $(value a), wanted its last frame 1"
[ "$(value x)" = 2 ] || fail "the slot the text's code 0x0B plays ended on $(value x), wanted its last frame 2"
[ -n "$(value c)" ] && [ "$(value c)" = "$(value d)" ] || fail "the stopped slot moved on: $(value c) then $(value d)"
[ "$(value e)" = "$(value d)" ] || fail "a freed slot played: $(value d) then $(value e)"
[ "$(value s)" = 0 ] || fail "the resumed slot began on $(value s)"
t=$(value t)
[ -n "$t" ] && [ "$(value u)" = "$t" ] && [ "$(value v)" = "$t" ] ||
  fail "a slot still played after the return to the title: $t, $(value u), $(value v)"
[ "$(grep -c '^[tuv]' "$log")" = 3 ] || fail "TITLE's records: $(grep '^[tuv]' "$log" | tr '\n' ' ')"
finish
