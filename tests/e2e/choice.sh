# A fixture game (KOLVEN's or MASTOV's, by the writer given) asks a
# three-way question in message window 0 and waits
# for the answer in variable 50; each answer's branch starts its own
# companion program. Without input nothing is chosen; a click on the second
# answer runs the second branch, a click on the third the third.
# With "keys" as the fourth argument the runs are made with the keyboard
# instead, the pointer outside the window: Down, Down, Enter picks the
# second answer.
source "$(dirname "$0")/lib.sh"
mode="${4:-mouse}"
game="$WORK/game"
"$GAME_WRITER" choice "$game" || fail "the game writer failed"
for n in 0 1 2; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/answer$n"
  chmod +x "$game/answer$n"
done

# run NAME INPUT WANT: a run with the input script INPUT (text) whose
# companion log must read WANT afterwards.
run() {
  rm -f "$game/log.txt"
  printf '%s' "$2" >"$WORK/$1.txt"
  "$PROG" --headless --max-ms 20000 --input "$WORK/$1.txt" "$game" 2>"$WORK/$1.err"
  expect_status 0 $? "the run $1"
  got=$(cat "$game/log.txt" 2>/dev/null)
  [ "$got" = "$3" ] || fail "$1: the branches run were '${got}', wanted '$3'"
  expect_quiet "$WORK/$1.err" "$1: "
}

if [ "$mode" = keys ]; then
  run down_down_enter $'2900 move 5 5\n3000 key DOWN\n3100 key DOWN\n3200 key ENTER\n' answer1
  run down_enter $'2900 move 5 5\n3000 key DOWN\n3200 key ENTER\n' answer0
else
  run no_input '' ''
  run second $'3000 move 200 398\n3100 click 200 398\n' answer1
  run third $'3000 click 200 428\n' answer2
fi
finish
