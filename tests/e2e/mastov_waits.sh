# MASTOV's click waits through the program, one run for the whole table: the
# fixture game "waits" shows row k's colour on the screen when its message
# wait ends, and shots taken just before and just after the moment each row
# gives tell when that was. Rows: Enter held through the wait clicks once,
# on its release; Alt held while Enter is pressed never clicks (a click
# later does); a wait entered with the button held ends only on a new press
# after the release; a held skip active at the start ends the wait at once;
# automatic reading ends at 1300 ms (speed 13, no text); focus lost for
# 500 ms in the middle is not counted; a press and release within one pump
# is still a click; a cancel request (command 32773) before op 141 ends it
# at once. A second, short run: automatic reading at speed 0 ends at the
# next idle call.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" waits "$game" || fail "the game writer failed"

colour() { printf '%02X%02X64' $((30 * $1)) $((255 - 30 * $1)); }
shots=()  # "time row" pairs: at the time, row's colour is on the screen
shot() { echo "$1 shot $WORK/at$1.bmp"; shots+=("$1 $2"); }
{
  # Row 1 (its wait from about 810 ms): Enter pressed at 1000, released at 1400.
  echo "1000 keydown return"
  shot 1300 0
  echo "1400 keyup return"
  shot 1550 1
  # Row 2 (from about 1720): two Alt+Enter presses switch the window mode
  # there and back; neither answers the wait; the click at 2600 does.
  echo "1900 hold alt"
  echo "2000 key return"
  echo "2100 key return"
  echo "2200 release alt"
  shot 2500 1
  echo "2600 click 320 240"
  shot 2750 2
  # Row 3 (from about 2920): the button pressed before, let go inside the
  # wait, pressed and let go again.
  echo "2800 down left 320 240"
  echo "3300 up left 320 240"
  shot 3500 2
  echo "3700 down left 320 240"
  echo "3750 up left 320 240"
  shot 3900 3
  # Row 4 (from about 4060): Ctrl held from before the wait.
  echo "3950 keydown control"
  echo "4250 keyup control"
  shot 4300 4
  # Row 5 (from about 4360): automatic reading, 1300 ms.
  shot 5500 4
  shot 5850 5
  # Row 6 (from about 5970): automatic reading with the focus lost for
  # 500 ms (counted, the wait would end at about 7270).
  echo "6500 focus lost"
  echo "7000 focus gained"
  shot 7500 5
  shot 8000 6
  # Row 7 (from about 8070): press and release at the same moment.
  echo "8700 down left 320 240"
  echo "8700 up left 320 240"
  shot 8650 6
  shot 8850 7
  # Row 8: the command while the timed wait before "LOADSYS" runs (until
  # about 9720).
  echo "9500 command 32773"
  shot 9300 7
  shot 10100 8
} >"$WORK/input.txt"

"$PROG" --headless --max-ms 20000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the waits run"
grep -v '^\[' "$WORK/err.txt" | grep -q . && fail "unexpected output: $(cat "$WORK/err.txt")"
check_shots() {
  for s in "${shots[@]}"; do
    read -r at row <<<"$s"
    got=$(convert "$WORK/at$at.bmp" -format '%[hex:p{20,20}]' info: 2>/dev/null | cut -c1-6)
    [ "$got" = "$(colour "$row")" ] || fail "$1: at $at ms the screen shows $got, not row $row's $(colour "$row")"
  done
}
check_shots "speed 13"

# Speed 0 (the save header's byte 2888): row 5's automatic reading ends at
# the next idle call, well before its 1300 ms. The same input up to row 4.
printf '\0' | dd of="$game/MASTOV.SAV" bs=1 seek=2888 conv=notrunc status=none || fail "no save file to change"
rm -f "$WORK"/at*.bmp
shots=()
{
  sed -n '/keyup control/q;p' "$WORK/input.txt" | grep -v ' shot '
  echo "4250 keyup control"
  shot 4300 4
  shot 4500 5
} >"$WORK/input0.txt"
"$PROG" --headless --max-ms 4600 --input "$WORK/input0.txt" "$game" 2>"$WORK/err0.txt"
expect_status 0 $? "the waits run at speed 0"
grep -v '^\[' "$WORK/err0.txt" | grep -q . && fail "unexpected output: $(cat "$WORK/err0.txt")"
check_shots "speed 0"
finish
