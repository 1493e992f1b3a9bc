# MASTOV's automatic reading with a voice and the focus rule of its sound,
# through the program, in one run of the fixture game "voice" (rows' colours
# as in mastov_waits.sh). Row 1: a 0.5 s voice plays at a message wait with
# automatic reading on (speed 13, no text: 1300 ms); the voice ends first
# and the wait goes on to the deadline. Row 2: a 2.5 s voice outlasts the
# deadline and the wait ends with the voice. Then the music (right channel)
# and a looping effect on channel 3 (left channel) play; with the focus lost
# the music plays on and the effect is silent, and it is heard again once
# the focus is back.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" voice "$game" || fail "the game writer failed"

colour() { printf '%02X%02X64' $((30 * $1)) $((255 - 30 * $1)); }
shots=()  # "time row" pairs: at the time, row's colour is on the screen
shot() { echo "$1 shot $WORK/at$1.bmp"; shots+=("$1 $2"); }
{
  # Row 1 from about 550 ms: its voice ends at about 1050, the deadline at 1850.
  shot 1700 0
  shot 2000 1
  # Row 2 from about 1850: the deadline at 3150, the voice's end at 4350.
  shot 4150 1
  shot 4550 2
  # The music and the effect from about 4350.
  echo "5500 focus lost"
  echo "6500 focus gained"
} >"$WORK/input.txt"

"$PROG" --headless --max-ms 8000 --input "$WORK/input.txt" --audio-out "$WORK/out.wav" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the voice run"
expect_quiet "$WORK/err.txt"
for s in "${shots[@]}"; do
  read -r at row <<<"$s"
  got=$(convert "$WORK/at$at.bmp" -format '%[hex:p{20,20}]' info: 2>/dev/null | cut -c1-6)
  [ "$got" = "$(colour "$row")" ] || fail "at $at ms the screen shows $got, not row $row's $(colour "$row")"
done

# The RMS level of one channel (1 left, 2 right) from $2 s for $3 s.
level() { sox "$WORK/out.wav" -n remix "$1" trim "$2" "$3" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
heard() {  # heard CHANNEL FROM FOR WHAT
  local l
  l=$(level "$1" "$2" "$3")
  awk -v l="$l" 'BEGIN { exit !(l > 0.01) }' || fail "$4 is not heard from $2 s (level $l)"
}
silent() {  # silent CHANNEL FROM FOR WHAT
  local l
  l=$(level "$1" "$2" "$3")
  awk -v l="$l" 'BEGIN { exit !(l != "" && l < 0.001) }' || fail "$4 is heard from $2 s (level $l)"
}
silent 1 1.2 0.5 "the short voice, past its end,"
heard 1 2.0 2.0 "the long voice"
heard 1 4.6 0.8 "the effect"
heard 2 4.6 0.8 "the music"
silent 1 5.6 0.8 "the effect with the focus lost"
heard 2 5.6 0.8 "the music with the focus lost"
heard 1 6.7 1.0 "the effect with the focus back"
heard 2 6.7 1.0 "the music with the focus back"
finish
