# KOLVEN's demo game played on `kolven --headless` with scripted clicks:
# はじめから on the title, then the screens at the story's first still
# moments are the pictures the helper computes from the demo's sources (the
# background after its transition, the character drawn over it, the scene
# above the message window while the text waits). The whole play, both
# routes of the choice with their end cards, the save slots and the sound
# mix, is demo_tour.sh's. The wait cursor the start loads from the folder's
# "DATA" archive turns through its frames (the helper loads it as the start
# does).
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check
source "$(dirname "$0")/demo_lib.sh"

fresh_game() {
  rm -rf "$WORK/game"
  cp -r "$DEMO" "$WORK/game"
  rm -f "$WORK/game/KOLVEN.SAV"
}

# play NAME MAX_MS EVENTS...: a run with a click at each of the given
# "ms x y" (or the key of "ms key NAME") and a screenshot at its end; the
# rows go to NAME.rows.
play() {
  local name=$1 max=$2
  shift 2
  : >"$WORK/$name.input"
  for c in "$@"; do
    set -- $c
    if [ "$2" = key ]; then
      echo "$c" >>"$WORK/$name.input"
    else
      printf '%s move %s %s\n%s click %s %s\n' "$(($1 - 100))" "$2" "$3" "$1" "$2" "$3" >>"$WORK/$name.input"
    fi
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
for m in background character; do expected "$m"; done

# The title has faded in by 1.5 s; はじめから starts the story. From then on a
# click every 2.5 s moves the story one step; each step is over in less.
START=1500
title_click() { echo "$START $((420 + 90)) $((230 + 18))"; }
step() { echo "$((START + 2500 * $1)) 320 240"; }

play background $((START + 2200)) "$(title_click)"
cmp -s "$WORK/background.rows" "$WORK/want-background.rows" ||
  fail "after the first transition the screen is not the background"

play character $((START + 4700)) "$(title_click)" "$(step 1)"
cmp -s "$WORK/character.rows" "$WORK/want-character.rows" ||
  fail "after the second transition the screen is not the character over the background"

# Once the window is open the story opens the popup menu; Esc closes it
# without a command. The first page of text waits for its click: above the
# message window the scene is unchanged; the window's rows show the window,
# not the scene.
close_menu() { echo "$((START + 2500 * 2 + 600)) key Escape"; }
play page $((START + 7700)) "$(title_click)" "$(step 1)" "$(step 2)" "$(close_menu)"
cmp -s <(top_rows "$WORK/page.rows" 340) <(top_rows "$WORK/want-character.rows" 340) ||
  fail "above the message window the page's screen is not the scene"
cmp -s <(head -c $((140 * 640 * 3)) "$WORK/page.rows") <(head -c $((140 * 640 * 3)) "$WORK/want-character.rows") &&
  fail "the message window is not on the screen"

# The same input gives the same sound, to the sample: the character run's
# input is the start of the page run's, and its mix (the title's music and the
# story's, which is mixed at another rate than the output's) is the start of
# the page run's mix. The last 0.2 s of the shorter run are left out.
same=$(($(stat -c %s "$WORK/character.wav") - 44 - 88200 / 5))  # 0.2 s of 22050 Hz 16-bit stereo
[ "$same" -gt 0 ] && cmp -s -n "$same" <(tail -c +45 "$WORK/character.wav") <(tail -c +45 "$WORK/page.wav") ||
  fail "two runs with the same input gave different sound"

"$CHECK" cursor "$DEMO" || fail "the demo's wait cursor does not turn through its frames"

finish
