# SORBE's ops 9 and 240 on its "programs" game: the program "Prog" of the
# game folder (mixed case, named "PROG" by the script) gets "/PARA", seven
# decimal numbers and one hexadecimal window id as separate arguments and is
# waited for; a missing program shows its message and the script goes on;
# the voice set opened anew over "VX" lets it go on; a data set (kind 7)
# with no archive shows its message and stops the script, so PROG runs
# twice. A set asked for outside its folder ("..\QVSE") is refused the same way.
source "$(dirname "$0")/lib.sh"

game="$WORK/game"
"$GAME_WRITER" programs "$game" || fail "the game writer failed"
# One argument a line, and a short wait so the run really waits for it.
printf '#!/bin/sh\nfor a in "$@"; do echo "$a"; done >>args.txt\necho end >>args.txt\nsleep 0.2\n' >"$game/Prog"
chmod +x "$game/Prog"
mkdir -p "$game/VX"
timeout 120 "$PROG" --headless --max-ms 60000 "$game" 2>"$WORK/err.txt"
status=$?
[ "$status" = 0 ] || [ "$status" = 1 ] || fail "the programs game ended with status $status"
grep -q 'NOPROG を実行することができませんでした。' "$WORK/err.txt" || fail "no message for the missing program: $(cat "$WORK/err.txt")"
grep -q 'データファイル NONE が使用できません。' "$WORK/err.txt" || fail "no message for the set without archive: $(cat "$WORK/err.txt")"
grep -q '音声ファイル VX' "$WORK/err.txt" && fail "the voice set over VX was refused"
[ "$(grep -c '^end$' "$game/args.txt" 2>/dev/null)" = 2 ] || fail "PROG ran as: $(cat "$game/args.txt" 2>/dev/null)"
first="$(sed -n '1,/^end$/p' "$game/args.txt" | grep -v '^end$')"
[ "$(echo "$first" | wc -l)" = 9 ] || fail "PROG got $(echo "$first" | wc -l) arguments: $first"
[ "$(echo "$first" | sed -n 1p)" = "/PARA" ] || fail "the first argument: $(echo "$first" | sed -n 1p)"
for n in 2 3 4 5 6 7 8; do
  echo "$first" | sed -n "${n}p" | grep -Eq '^-?[0-9]+$' || fail "argument $n is no decimal number: $first"
done
echo "$first" | sed -n 9p | grep -Eq '^0x[0-9A-F]{8}$' || fail "the last argument is no window id: $first"

game2="$WORK/game2"
"$GAME_WRITER" programs-outside "$game2" || fail "the game writer failed"
timeout 120 "$PROG" --headless --max-ms 60000 "$game2" 2>"$WORK/err2.txt"
grep -q '効果音ファイル \.\.\\QVSE が使用できません。' "$WORK/err2.txt" || fail "no refusal of ..\\QVSE: $(cat "$WORK/err2.txt")"
finish
