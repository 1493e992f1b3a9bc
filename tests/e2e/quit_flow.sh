# Closing the window asks the quit question on the confirmation screen, drawn
# from the game's own art: Enter (the focus starts on yes) ends the program
# with status 0 and the setup file written; Escape and the right button
# answer no and the game goes on. Without the art the question is asked all
# the same, after the messages about the missing pictures.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" confirm "$game" || fail "the game writer failed"
pixel() {  # pixel FILE X Y -> RRGGBB
  convert "$1" -format '%[hex:p{'"$2"','"$3"'}]' info: 2>/dev/null | cut -c1-6
}
near() {  # near RRGGBB RRGGBB: each channel within 1 (the art is drawn through its alpha)
  local a=$1 b=$2 i d
  [ ${#a} = 6 ] && [ ${#b} = 6 ] || return 1
  for i in 0 2 4; do
    d=$(( 16#${a:i:2} - 16#${b:i:2} ))
    [ "${d#-}" -le 1 ] || return 1
  done
}
run() {  # run NAME EVENTS... (one per line)
  printf '%s\n' "${@:2}" >"$WORK/$1.txt"
  "$PROG" --headless --input "$WORK/$1.txt" "${extra[@]}" "$game" 2>"$WORK/$1.err"
}

# Enter answers yes.
extra=()
run yes "500 close" "800 key return"
expect_status 0 $? "close, then Enter"
grep -q $'UserSetup=0,1,1,1,128,128,128,3,1\r' "$game/KOLVEN.SUF" || fail "the setup file was not written"
grep -q . "$WORK/yes.err" && fail "unexpected output: $(cat "$WORK/yes.err")"

# The question as the player sees it: yes highlighted, no in its normal state.
extra=(--max-ms 1500 --screenshot "$WORK/asked.bmp")
run asked "500 close"
expect_status 0 $? "the question left open"
near "$(pixel "$WORK/asked.bmp" 200 260)" FF0000 || fail "yes is not highlighted: $(pixel "$WORK/asked.bmp" 200 260)"
near "$(pixel "$WORK/asked.bmp" 340 260)" 008000 || fail "no is not in its normal state"
near "$(pixel "$WORK/asked.bmp" 130 110)" 3050A0 || fail "the quit picture is not shown"

# Escape and the right button answer no: the game's screen is back.
for answer in "800 key escape" "800 rclick 400 300"; do
  extra=(--max-ms 2500 --screenshot "$WORK/no.bmp")
  run no "500 close" "$answer"
  expect_status 0 $? "close, then $answer"
  near "$(pixel "$WORK/no.bmp" 200 260)" 000000 || fail "$answer left the question on the screen"
done

# Without the art: the messages, and Enter still answers yes.
"$GAME_WRITER" wait "$WORK/bare" || fail "the game writer failed"
extra=()
printf '500 close\n800 key return\n' >"$WORK/bare.txt"
"$PROG" --headless --input "$WORK/bare.txt" "$WORK/bare" 2>"$WORK/bare.err"
expect_status 0 $? "close without the art"
grep -q 'end_k.gg3 の読み込みに失敗しました。' "$WORK/bare.err" || fail "no message for the picture: $(cat "$WORK/bare.err")"
grep -q 'kakunin.gg3 の読み込みに失敗しました。' "$WORK/bare.err" || fail "no message for the buttons"
finish
