# Starts its own X server, runs KOLVEN's main window on the SDL backend and
# opens an engine dialog over it, in window mode and then in full screen; the
# dialog is used with the real pointer and keyboard (xdotool): radio button,
# check box, track bar by click and by key, typed text with Japanese
# characters, Enter for OK, a click on Cancel. The screenshots stay in the
# work folder (dialog_window.png, dialog_window_filled.png, dialog_full.png).
GAME_WRITER="$3"
source "$(dirname "$0")/xvfb_lib.sh" "$1" "$2" 191 240
source "$(dirname "$0")/xvfb_ui.sh"
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/install-deps.sh installs it)"; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# A game whose START waits for a click, so the dialogs open over a running game.
"$GAME_WRITER" wait "$WORK/game" || fail "the game writer failed"
mkdir -p "$WORK/instances"
export VN_INSTANCE_DIR="$WORK/instances"
printf '[GameInfo]\r\nUserSetup=0,1,1,1,128,128,128,3,1\r\n' >"$WORK/game/KOLVEN.SUF"

"$CHECK" "$WORK/game" "$WORK" 2>"$WORK/check.err" &
pid=$!

# Window mode: the dialog over the window, 1:1.
if wait_stage 0; then
  import -window root "$WORK/dialog_window.png"
  read -r px py <<<"$(at caption)"
  [ "$(pixel "$WORK/dialog_window.png" "$px" "$py")" = 000080 ] || fail "window: no caption at $px,$py"
  click 202
  click 210
  click 220 60     # the channel right of the thumb: a page
  xdotool key Right
  sleep 0.1
  click 230
  xdotool type --delay 50 'ab日本'
  sleep 0.3
  import -window root "$WORK/dialog_window_filled.png"
  xdotool key Return
  [ "$(result 0 result)" = 1 ] || fail "window: Enter did not give OK: $(cat "$WORK/result_0")"
  [ "$(result 0 text)" = 1 ] || fail "window: the radio button was not chosen"
  [ "$(result 0 effects)" = 1 ] || fail "window: the check box was not checked"
  [ "$(result 0 speed)" = 3 ] || fail "window: the track bar is at $(result 0 speed), wanted 3"
  [ "$(result 0 name)" = 616293fa967b ] || fail "window: typed $(result 0 name), wanted ab and two kanji in CP932"
  grep -q '^scrolls 3,8,1,8,$' "$WORK/result_0" || fail "window: track bar reports $(grep scrolls "$WORK/result_0")"
fi

# Full screen: the picture scaled on the 1280x720 desktop, the dialog in it.
if wait_stage 1; then
  [ "$scale" = 150 ] || fail "full: scale $scale"
  import -window root "$WORK/dialog_full.png"
  read -r px py <<<"$(at caption)"
  [ "$(pixel "$WORK/dialog_full.png" "$px" "$py")" = 000080 ] || fail "full: no caption at $px,$py"
  [ "$(pixel "$WORK/dialog_full.png" 80 360)" = 000000 ] || fail "full: the bar is not black"
  click 210
  xdotool key Tab
  sleep 0.1
  xdotool key End
  sleep 0.1
  click 2
  [ "$(result 1 result)" = 2 ] || fail "full: the Cancel click gave $(result 1 result)"
  [ "$(result 1 effects)" = 1 ] || fail "full: the check box was not checked"
  [ "$(result 1 speed)" = 10 ] || fail "full: End did not move the track bar: $(result 1 speed)"
fi
wait $pid || fail "the check program failed: $(cat "$WORK/check.err")"
[ "$failures" -eq 0 ] || exit 1
echo ok
