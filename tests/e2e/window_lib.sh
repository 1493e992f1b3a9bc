# Helpers of the end-to-end runs of the demo in a window on an X server of
# its own (sourced after tests/sdl/xvfb_lib.sh): finding the window, its
# picture on the X display, comparing it, clicks and keys with xdotool.
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/install-deps.sh installs it)"; exit 1; }

# find_window PID: the shown window named KOLVEN, in $wid (within 10 s).
find_window() { search_window "$1" --name 'KOLVEN'; }
# find_window_of PID: the process's shown window, in $wid (within 10 s):
# for the programs whose window title is the game's own.
find_window_of() { search_window "$1" --pid "$1"; }
# search_window PID CRITERIA...: the first shown window xdotool finds by
# the criteria while the process lives.
search_window() {
  local pid=$1
  shift
  wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "the demo's window did not appear"
  kill -KILL "$pid" 2>/dev/null
  return 1
}
# shot NAME: the X display's picture, cut to the window's client area.
shot() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root "$WORK/root-$1.png"
  convert "$WORK/root-$1.png" -crop "640x480+$X+$Y" +repage "$WORK/window-$1.png"
}
# differ NAME [WANT]: how many pixels differ by more than a little from
# WANT (headless-NAME.bmp by default; the window's picture went through the
# X server and its colour depth).
differ() { compare -metric AE -fuzz 3% "$WORK/window-$1.png" "${2:-$WORK/headless-$1.bmp}" null: 2>&1; }
# same NAME [WANT]: within 20 s (the real clock, a busy machine) the window
# shows the wanted frame: at most 1% of the pixels differ.
same() {
  local d=""
  for _ in $(seq 1 40); do
    shot "$1"
    d=$(differ "$@")
    awk -v d="$d" 'BEGIN { exit !(d + 0 < 3072) }' && { echo "$1: $d pixels differ"; return 0; }
    sleep 0.5
  done
  fail "$1: $d pixels differ from the wanted frame"
  return 1
}
# still NAME: waits (at most 30 s) until the window's picture has not
# changed for a second: the game waits for the player.
still() {
  local last="" now n=0
  for _ in $(seq 1 60); do
    shot "$1"
    now=$(convert "$WORK/window-$1.png" -depth 8 rgb:- | md5sum)
    if [ "$now" = "$last" ]; then
      n=$((n + 1))
      [ "$n" -ge 2 ] && return 0
    else
      n=0
    fi
    last=$now
    sleep 0.5
  done
  fail "$1: the window did not come to rest"
  return 1
}
# focus: the window gets the keyboard (there is no window manager to give it).
focus() { xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null; }
# click [X Y [BUTTON]]: a click there (the middle of the window by default).
click() {
  focus
  xdotool mousemove --window "$wid" "${1:-320}" "${2:-240}"
  sleep 0.2
  xdotool mousedown "${3:-1}"
  sleep 0.1
  xdotool mouseup "${3:-1}"
}
# key NAME: a key pressed and released in the focused window.
key() {
  focus
  xdotool key "$1"
}
# await_exit WHAT: the program $pid ends within 10 s (else it is killed)
# with status 0; WHAT names what should have ended it.
await_exit() {
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end on $1"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$WORK/window.err")"
}
# play_name_entry_opening: the opening DORVA's and PELIM's demos share,
# each step's frame compared with the headless run's: the title chosen by
# the keys, the name ($NAME) typed into the entry and taken, its preset
# taken, window 0's first wait, the menu at $MIDDLE, the settings sheet
# from its $PROPERTIES item and closed, a click on $TEXT to the next line.
play_name_entry_opening() {
  xdotool mousemove --window "$wid" $MIDDLE
  same title
  focus
  for k in Down Down Up Return; do
    xdotool key "$k"
    sleep 0.2
  done
  # The name-entry dialog: the name typed arrives in its field; Enter takes
  # it, the second entry shows it selected, Enter again.
  sleep 1.5
  focus
  xdotool type --delay 150 "$NAME"
  same name
  key Return
  same preset
  key Return
  same wait
  click $MIDDLE 3
  same menu
  click $PROPERTIES
  same sheet
  key Escape
  same closed
  click $TEXT
  same line
}
