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
# headless_shot NAME MS [INPUT]: a headless run of the game without its
# save, with INPUT, its screen at MS in headless-NAME.bmp.
headless_shot() {
  rm -f "$WORK/game/$GAME_SAVE"
  "$PROG" --headless --max-ms "$2" ${3:+--input "$3"} --screenshot "$WORK/headless-$1.bmp" "$WORK/game" 2>/dev/null ||
    fail "the headless run to the $1 stopped"
}
# open_window [FIND]: the program in a window on the game without its save
# (a first play, as the headless runs'), in $pid, its window found by FIND
# (find_window_of by default: by the process, for the programs whose title
# is the game's, in Japanese) in $wid; the script ends when none appears.
# close_window: the program killed (a terminate signal would ask the quit
# question on the screen).
open_window() {
  rm -f "$WORK/game/$GAME_SAVE"
  "$PROG" --window "$WORK/game" 2>"$WORK/window.err" &
  pid=$!
  "${1:-find_window_of}" "$pid" || exit 1
}
close_window() {
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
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
# The openings of TRENK2's, DORVA's and PELIM's demos, each step's frame
# compared with the headless run's at the same moment.
# title_keys_input: the headless run's shot of the title and the keys on
# its items (Down, Down, Up, Enter); play_title_keys: the same in the
# window, with the pointer at $MIDDLE.
title_keys_input() {
  cat <<LINES
1300 shot $WORK/headless-title.bmp
1400 key down
1500 key down
1600 key up
1700 key return
LINES
}
play_title_keys() {
  xdotool mousemove --window "$wid" $MIDDLE
  same title
  focus
  for k in Down Down Up Return; do
    xdotool key "$k"
    sleep 0.2
  done
}
# menu_sheet_input MS NAME: the headless run's shots from MS on: window 0's
# first wait, the menu the right button opens at $MIDDLE, the settings
# sheet from its $PROPERTIES item, the wait after Esc closed it, and 1.3 s
# after a click on $TEXT, NAME. play_menu_sheet NAME: the same in the
# window.
menu_sheet_input() {
  cat <<LINES
$1 shot $WORK/headless-wait.bmp
$(($1 + 100)) rclick $MIDDLE
$(($1 + 300)) shot $WORK/headless-menu.bmp
$(($1 + 400)) move $PROPERTIES
$(($1 + 500)) click $PROPERTIES
$(($1 + 800)) shot $WORK/headless-sheet.bmp
$(($1 + 900)) key escape
$(($1 + 1200)) shot $WORK/headless-closed.bmp
$(($1 + 1300)) click $TEXT
$(($1 + 2600)) shot $WORK/headless-$2.bmp
LINES
}
play_menu_sheet() {
  same wait
  click $MIDDLE 3
  same menu
  click $PROPERTIES
  same sheet
  key Escape
  same closed
  click $TEXT
  same "$1"
}
# name_entry_opening_input and play_name_entry_opening: DORVA's and
# PELIM's opening, the title's keys, the name ($NAME) typed into the entry
# and taken, its preset taken, then the menu and the sheet up to the next
# line.
name_entry_opening_input() {
  title_keys_input
  cat <<LINES
2600 text $NAME
2800 shot $WORK/headless-name.bmp
2900 key return
3100 shot $WORK/headless-preset.bmp
3200 key return
LINES
  menu_sheet_input 4900 line
}
play_name_entry_opening() {
  play_title_keys
  # The name-entry dialog: the name typed arrives in its field; Enter takes
  # it, the second entry shows it selected, Enter again.
  sleep 1.5
  focus
  xdotool type --delay 150 "$NAME"
  same name
  key Return
  same preset
  key Return
  play_menu_sheet line
}
