# Helpers of the end-to-end runs of the demo in a window on an X server of
# its own (sourced after tests/sdl/xvfb_lib.sh): finding the window, its
# picture on the X display, comparing it, clicks and keys with xdotool.
# Sourced with the script's arguments: $1 the program (PROG), $3 the demo
# game folder (DEMO); the program's instance locks in the work folder.
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/install-deps.sh installs it)"; exit 1; }
PROG="$1"
DEMO="$3"
export VN_INSTANCE_DIR="$WORK/instances"
mkdir -p "$VN_INSTANCE_DIR"

# fresh_game SAVE: $WORK/game a new copy of the demo folder without the
# save file SAVE (a play in the build's folder keeps its saves), which
# later fresh games leave out too.
fresh_game() {
  GAME_SAVE=${1:-$GAME_SAVE}
  rm -rf "$WORK/game"
  cp -r "$DEMO" "$WORK/game"
  rm -f "$WORK/game/$GAME_SAVE"
}
# headless_shots MS: the headless run of $WORK/headless.input (whose shots
# are the frames to compare with) for MS on the fresh game, then a fresh
# game again for the window.
headless_shots() {
  "$PROG" --headless --max-ms "$1" --input "$WORK/headless.input" "$WORK/game" 2>/dev/null || fail "the headless run stopped"
  fresh_game
}
# open_window: the program in a window on the game, in $pid, its window
# found by the process (its title is the game's, in Japanese) in $wid; the
# script ends when none appears.
open_window() {
  "$PROG" --window "$WORK/game" 2>"$WORK/window.err" &
  pid=$!
  find_window_of "$pid" || exit 1
}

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
# quit_from_menu NAME: with the menu open, its picture shot as NAME, its
# quit item ($QUIT) clicked, the question shot and answered by Enter: the
# program ends with status 0.
quit_from_menu() {
  shot "$1"
  click $QUIT
  sleep 0.5
  shot question
  key Return
  await_exit "the menu's quit"
}
# quit_by_tab_menu: the menu opened by Tab with the pointer at $MIDDLE,
# then quit_from_menu.
quit_by_tab_menu() {
  xdotool mousemove --window "$wid" $MIDDLE
  key Tab
  sleep 0.5
  quit_from_menu tab-menu
}
# keep_shots NAME...: the window's frames of those names copied to the
# folder VN_SCREENSHOTS names, when it names one.
keep_shots() {
  [ -n "${VN_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$VN_SCREENSHOTS"
  local n
  for n in "$@"; do cp "$WORK/window-$n.png" "$VN_SCREENSHOTS/window-$n.png"; done
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo ok
}
# name_entry_opening_input: the headless run's input and shots of the
# opening play_name_entry_opening plays in the window, for
# $WORK/headless.input.
name_entry_opening_input() {
  cat <<LINES
1300 shot $WORK/headless-title.bmp
1400 key down
1500 key down
1600 key up
1700 key return
2600 text $NAME
2800 shot $WORK/headless-name.bmp
2900 key return
3100 shot $WORK/headless-preset.bmp
3200 key return
4900 shot $WORK/headless-wait.bmp
5000 rclick $MIDDLE
5200 shot $WORK/headless-menu.bmp
5300 move $PROPERTIES
5400 click $PROPERTIES
5700 shot $WORK/headless-sheet.bmp
5800 key escape
6100 shot $WORK/headless-closed.bmp
6200 click $TEXT
7500 shot $WORK/headless-line.bmp
LINES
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
