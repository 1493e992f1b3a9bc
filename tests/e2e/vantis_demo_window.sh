# VANTIS's demo game in a window on an X server of its own (Xvfb), with the
# real clock: screenshots of the X display, cut to the window's client area,
# are compared with the headless run's frames after the same input: the
# title after its cross-fade; its START GAME area clicked, text popup 0's
# first page at its click wait; the popup menu the right button opens over
# it; its SAVE item's save sheet, a slot picked with the mouse and saved by
# OK, the sheet left by Cancel; the menu's Properties item, the settings
# sheet, its music slider taken by the mouse and sent to its left end by
# Home, OK by Enter; the page again. Then the menu's quit, answered by
# Enter: exit status 0, the slot in "VANTIS.SAV" and the music level in
# "VANTIS.SUF". The window's frames are kept in docs/screenshots/vantis/
# when VN_SCREENSHOTS names that folder.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 661 700
source "$(dirname "$0")/window_lib.sh"
PROG="$1"
DEMO="$3"
export VN_INSTANCE_DIR="$WORK/instances"
mkdir -p "$VN_INSTANCE_DIR"

# Places (tools/demo/vantis_demo.h; the menu opens at the screen's top, the
# sheets in the middle): the title's START GAME, the picture above the
# popups, the menu's SAVE, Properties and quit items, the save sheet's
# third slot, its OK and Cancel, the settings sheet's music slider left of
# its thumb.
START="320 320" PICTURE="320 200" SAVE="370 150" PROPERTIES="370 112" QUIT="370 277"
SLOT3="163 167" OK="265 405" CANCEL="362 405" MUSIC_SLIDER="300 330"

cp -r "$DEMO" "$WORK/game"
rm -f "$WORK/game/VANTIS.SAV"  # (a play in the build's folder keeps its saves)
{
  echo "1500 shot $WORK/headless-title.bmp"
  echo "2000 click $START"
  echo "4300 shot $WORK/headless-wait.bmp"
  echo "4500 rclick $PICTURE"
  echo "4700 shot $WORK/headless-menu.bmp"
  echo "4800 move $SAVE"
  echo "4900 click $SAVE"
  echo "5300 shot $WORK/headless-save.bmp"
  echo "5400 click $SLOT3"
  echo "5600 click $OK"
  echo "6000 shot $WORK/headless-saved.bmp"
  echo "6100 click $CANCEL"
  echo "6500 rclick $PICTURE"
  echo "6700 move $PROPERTIES"
  echo "6800 click $PROPERTIES"
  echo "7200 shot $WORK/headless-settings.bmp"
  echo "7300 click $MUSIC_SLIDER"
  echo "7500 key home"
  echo "7800 shot $WORK/headless-answered.bmp"
  echo "7900 key return"
  echo "8300 shot $WORK/headless-closed.bmp"
} >"$WORK/headless.input"
"$PROG" --headless --max-ms 8500 --input "$WORK/headless.input" "$WORK/game" 2>/dev/null || fail "the headless run stopped"
rm -rf "$WORK/game"
cp -r "$DEMO" "$WORK/game"
rm -f "$WORK/game/VANTIS.SAV"

"$PROG" --window "$WORK/game" 2>"$WORK/window.err" &
pid=$!
# The window is found by its process (its title is the game's, in Japanese).
find_window_of "$pid" || exit 1

# Each input only once the window shows the still moment before it.
xdotool mousemove --window "$wid" $PICTURE
same title
click $START
same wait
click $PICTURE 3
same menu
click $SAVE
same save
click $SLOT3
sleep 0.3
click $OK
same saved
click $CANCEL
sleep 0.5
click $PICTURE 3
sleep 0.5
click $PROPERTIES
same settings
click $MUSIC_SLIDER
sleep 0.3
key Home
same answered
key Return
same closed

# The menu's quit, its question answered by Enter.
click $PICTURE 3
sleep 0.5
shot quit-menu
click $QUIT
sleep 0.5
shot question
key Return
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "the program did not end on the menu's quit"
  kill -KILL "$pid" 2>/dev/null
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$WORK/window.err")"
user=$(tr -d '\r' <"$WORK/game/VANTIS.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$user" | cut -d, -f7)" = 0 ] || fail "the music slider's level is not in the setup file: $user"
# The third slot of the first save page is file slot 2.
[ "$(od -An -tu4 -j 8 -N4 "$WORK/game/VANTIS.SAV" | tr -d ' ')" != 0 ] || fail "no slot 2 in the save file"
if [ -n "${VN_SCREENSHOTS:-}" ]; then
  mkdir -p "$VN_SCREENSHOTS"
  for n in title wait menu save settings quit-menu; do cp "$WORK/window-$n.png" "$VN_SCREENSHOTS/window-$n.png"; done
fi
[ "$failures" -eq 0 ] || exit 1
echo ok
