# DORVA's demo game in a window on an X server of its own (Xvfb), with the
# real clock: screenshots of the X display, cut to the window's client area,
# are compared in layout with the headless run's frames at the same moments:
# the title after its cross-fade (Down, Down, Up and Enter on its items
# start the story); the hero's name typed by xdotool into the name-entry
# dialog's field, the second entry showing it selected; window 0 at its
# first click wait; the popup menu the
# right button opens over it; the settings sheet its Properties item opens;
# the click wait again after Esc closed the sheet; the second line after a
# click. Then the menu opened by Tab, its quit, answered by Enter: exit
# status 0, and "DORVA.SUF" written back. The window's frames are kept in
# docs/screenshots/dorva/ when VN_SCREENSHOTS names that folder.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 771 800
source "$(dirname "$0")/window_lib.sh"
PROG="$1"
DEMO="$3"
export VN_INSTANCE_DIR="$WORK/instances"
mkdir -p "$VN_INSTANCE_DIR"

# Places on the screen (tools/demo/dorva_demo.h; the menu opens beside the
# pointer, moved up to fit the screen, the sheet in the middle): the
# window's text, the middle, the menu's Properties and quit items.
TEXT="320 420" MIDDLE="320 240" PROPERTIES="370 113" QUIT="370 323"
# The hero's name, typed through the desktop's keyboard input.
NAME="ドルヴァ"

cp -r "$DEMO" "$WORK/game"
rm -f "$WORK/game/DORVA.SAV"
{
  echo "1300 shot $WORK/headless-title.bmp"
  echo "1400 key down"
  echo "1500 key down"
  echo "1600 key up"
  echo "1700 key return"
  echo "2600 text $NAME"
  echo "2800 shot $WORK/headless-name.bmp"
  echo "2900 key return"
  echo "3100 shot $WORK/headless-preset.bmp"
  echo "3200 key return"
  echo "4900 shot $WORK/headless-wait.bmp"
  echo "5000 rclick $MIDDLE"
  echo "5200 shot $WORK/headless-menu.bmp"
  echo "5300 move $PROPERTIES"
  echo "5400 click $PROPERTIES"
  echo "5700 shot $WORK/headless-sheet.bmp"
  echo "5800 key escape"
  echo "6100 shot $WORK/headless-closed.bmp"
  echo "6200 click $TEXT"
  echo "7500 shot $WORK/headless-line.bmp"
} >"$WORK/headless.input"
"$PROG" --headless --max-ms 8000 --input "$WORK/headless.input" "$WORK/game" 2>/dev/null || fail "the headless run stopped"
rm -rf "$WORK/game"
cp -r "$DEMO" "$WORK/game"
rm -f "$WORK/game/DORVA.SAV"

"$PROG" --window "$WORK/game" 2>"$WORK/window.err" &
pid=$!
find_window_of "$pid" || exit 1
play_name_entry_opening

# The menu by Tab, its quit, the question answered by Enter.
xdotool mousemove --window "$wid" $MIDDLE
key Tab
sleep 0.5
shot tab-menu
click $QUIT
sleep 0.5
shot question
key Return
await_exit "the menu's quit"
grep -aq '^UserSetup=' "$WORK/game/DORVA.SUF" || fail "DORVA.SUF not written back"
if [ -n "${VN_SCREENSHOTS:-}" ]; then
  mkdir -p "$VN_SCREENSHOTS"
  for n in title name preset wait menu sheet line tab-menu question; do cp "$WORK/window-$n.png" "$VN_SCREENSHOTS/window-$n.png"; done
fi
[ "$failures" -eq 0 ] || exit 1
echo ok
