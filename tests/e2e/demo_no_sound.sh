# KOLVEN's demo in a window on an X server of its own with no sound output
# (an SDL audio driver that cannot be opened) and no system message box: the
# sound warning is drawn in the game window (the X display's picture against
# the one a headless start with no sound output draws), Enter answers it Yes,
# the title comes, and the story plays without sound through the town route
# to its end card and back to the title, where 終了 and yes end the run with
# status 0. The setup file written back has the voices and effects off.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check,
#   $5 startup_box_check
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 291 340
source "$(dirname "$0")/window_lib.sh"
CHECK="$4"
BOX_CHECK="$5"
export SDL_AUDIODRIVER=no-such-driver
fresh() {  # fresh FOLDER: a copy of the demo with the setup file's default settings
  cp -r "$DEMO" "$1"
  rm -f "$1/KOLVEN.SAV"
  sed -i '/^UserSetup=/d' "$1/KOLVEN.SUF"
}
pixel() {  # pixel NAME X Y RRGGBB WHAT: the window's last picture there
  convert "$WORK/window-$1.png" -type truecolor "bmp3:$WORK/window-$1.bmp"
  "$CHECK" pixel "$WORK/window-$1.bmp" "$2" "$3" "$4" 2>/dev/null || fail "$5 ($1 at $2,$3 is not $4)"
}

# The frames to compare with: the warning as the engine draws it in the
# window, the title (faded in by 1.4 s), the town's end card.
fresh "$WORK/reference"
"$BOX_CHECK" "$WORK/reference" "$WORK/headless-warning.bmp" >"$WORK/warning.txt" ||
  fail "the headless start drew no warning"
grep -q '^この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？' "$WORK/warning.txt" ||
  fail "the headless start's box is not the sound warning: $(cat "$WORK/warning.txt")"
rm -rf "$WORK/reference"
fresh "$WORK/reference"
"$PROG" --headless --max-ms 1400 --screenshot "$WORK/headless-title.bmp" "$WORK/reference" 2>/dev/null ||
  fail "the headless run stopped"
"$CHECK" screen end-town "$WORK/end-town.rows" || fail "the helper has no screen end-town"
{ head -c 54 "$WORK/headless-title.bmp"; cat "$WORK/end-town.rows"; } >"$WORK/headless-end.bmp"

fresh "$WORK/game"
"$PROG" --window "$WORK/game" 2>"$WORK/window.err" &
pid=$!
find_window "$pid" || exit 1
xdotool mousemove --window "$wid" 320 240  # off the title's items, as in the headless run
same warning || { kill -KILL "$pid"; exit 1; }
key Return
same title

# The story, each step once the game waits: はじめから, two transitions, the
# popup menu's call (Esc closes it), three voiced pages and the chime's, the
# choice (the town), the route's pages, the story's save and load, the
# question box (no), the options screen (cancelled by the right button), the
# last page, the end card under the window's page that ends the demo, a
# click on it: the title.
click 510 248
for step in background character; do still "$step" && click; done
still menu && key Escape
for step in page1 page2 page3 chime; do still "$step" && click; done
still choice && click 200 446
for step in town1 town2 loaded1 loaded2; do still "$step" && click; done
still box && pixel box 160 128 202080 "the question box is not open"
click 360 282
still after-box && click
still options && pixel options 630 470 102030 "the options screen is not open"
click 320 240 3
still last-page && click
# The end: the town's card above the message window, the window's page
# that ends the demo over the card's lower rows.
still end
for part in "640x340+0+0 top" "640x140+0+340 window"; do
  set -- $part
  convert "$WORK/window-end.png" -crop "$1" +repage "$WORK/window-end-$2.png"
  convert "$WORK/headless-end.bmp" -crop "$1" +repage "$WORK/headless-end-$2.png"
done
d=$(compare -metric AE -fuzz 3% "$WORK/window-end-top.png" "$WORK/headless-end-top.png" null: 2>&1)
awk -v d="$d" 'BEGIN { exit !(d + 0 < 2000) }' || fail "end: above the window $d pixels differ from the town's card"
d=$(compare -metric AE -fuzz 3% "$WORK/window-end-window.png" "$WORK/headless-end-window.png" null: 2>&1)
awk -v d="$d" 'BEGIN { exit !(d + 0 > 20000) }' || fail "end: no message window over the card ($d pixels differ)"
click
same title-back "$WORK/headless-title.bmp"
# 終了 and yes.
click 510 432
still quit && pixel quit 130 110 3050A0 "終了 does not ask the quit question"
click 256 270
await_exit "the quit's yes"
grep -q '^no sound output' "$WORK/window.err" || fail "no 'no sound output' line: $(head -3 "$WORK/window.err")"
setup=$(tr -d '\r' <"$WORK/game/KOLVEN.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$setup" | cut -d, -f2,3)" = 0,0 ] || fail "the voices and effects are not off (UserSetup=$setup)"
finish
