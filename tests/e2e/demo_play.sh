# KOLVEN's demo game played on `kolven --headless` with scripted clicks:
# the screens at its still moments are the pictures the helper computes from
# the demo's sources (the background after its transition, the character
# drawn over it, the scene above the message window while the text waits,
# the end card of each route); played to its end on either branch of the
# choice, the save slot holds what the scenario set before saving, the load
# brought it back (the end card is the saved route's) and the music is in the
# sound mix.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check
source "$(dirname "$0")/demo_lib.sh"

fresh_game() {
  rm -rf "$WORK/game"
  cp -r "$DEMO" "$WORK/game"
  rm -f "$WORK/game/KOLVEN.SAV"
}

# play NAME MAX_MS CLICKS...: a run with a click at each of the given
# "ms x y" and a screenshot at its end; the rows go to NAME.rows.
play() {
  local name=$1 max=$2
  shift 2
  : >"$WORK/$name.input"
  for c in "$@"; do
    set -- $c
    printf '%s move %s %s\n%s click %s %s\n' "$(($1 - 100))" "$2" "$3" "$1" "$2" "$3" >>"$WORK/$name.input"
  done
  fresh_game
  "$PROG" --headless --max-ms "$max" --input "$WORK/$name.input" --screenshot "$WORK/$name.bmp" \
    --audio-out "$WORK/$name.wav" "$WORK/game" 2>"$WORK/$name.err"
  local status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status"
  grep -q . "$WORK/$name.err" && fail "$name: unexpected output: $(head -5 "$WORK/$name.err")"
  rows "$WORK/$name.bmp" >"$WORK/$name.rows"
}
expected() { "$CHECK" screen "$1" "$WORK/want-$1.rows" || fail "the helper has no screen $1"; }
for m in background character end-sea end-town; do expected "$m"; done

# A click every 2.5 s moves the story one step; each step is over in less.
step() { echo "$((2500 * $1)) 320 240"; }

play background 2200
cmp -s "$WORK/background.rows" "$WORK/want-background.rows" ||
  fail "after the first transition the screen is not the background"

play character 4700 "$(step 1)"
cmp -s "$WORK/character.rows" "$WORK/want-character.rows" ||
  fail "after the second transition the screen is not the character over the background"

# The first page of text waits for its click: above the message window the
# scene is unchanged; the window's rows show the window, not the scene.
play page 7200 "$(step 1)" "$(step 2)"
cmp -s <(top_rows "$WORK/page.rows" 340) <(top_rows "$WORK/want-character.rows" 340) ||
  fail "above the message window the page's screen is not the scene"
cmp -s <(head -c $((140 * 640 * 3)) "$WORK/page.rows") <(head -c $((140 * 640 * 3)) "$WORK/want-character.rows") &&
  fail "the message window is not on the screen"

# The whole story: three pages, the page after the chime, the choice (first
# or second box), the route's page, the save's page, the page after the load
# and the end card; its last click ends the program.
whole_play() {  # whole_play NAME ROUTE CHOICE_Y
  play "$1" 120000 "$(step 1)" "$(step 2)" "$(step 3)" "$(step 4)" "$(step 5)" "$(step 6)" \
    "$((2500 * 7)) 200 $3" "$(step 8)" "$(step 9)" "$(step 10)" "$(step 11)"
  cmp -s "$WORK/$1.rows" "$WORK/want-end-$1.rows" || fail "$1: the last screen is not the end card of the route"
  "$CHECK" save "$WORK/game/KOLVEN.SAV" "$2" || fail "$1: the save slot is not what the scenario saved"
  # The run ended by itself, long before --max-ms: its mix is under 40 s.
  local seconds
  seconds=$(soxi -D "$WORK/$1.wav" 2>/dev/null || echo 999)
  awk -v s="$seconds" 'BEGIN { exit !(s > 25 && s < 40) }' || fail "$1: the run lasted ${seconds} s of virtual time"
  local peak
  peak=$(sox "$WORK/$1.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.05) }' || fail "$1: the mix is silent (peak ${peak:-none})"
}
whole_play sea 0 410
whole_play town 1 446

finish
