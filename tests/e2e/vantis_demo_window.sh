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

# Places (tools/demo/vantis_demo.h; the menu opens at the screen's top, the
# sheets in the middle): the title's START GAME, the picture above the
# popups, the menu's SAVE, Properties and quit items, the save sheet's
# third slot, its OK and Cancel, the settings sheet's music slider left of
# its thumb.
START="320 320" PICTURE="320 200" SAVE="370 150" PROPERTIES="370 112" QUIT="370 277"
SLOT3="163 167" OK="265 405" CANCEL="362 405" MUSIC_SLIDER="300 330"

fresh_game VANTIS.SAV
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
headless_shots 8500

open_window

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
quit_from_menu quit-menu
user=$(tr -d '\r' <"$WORK/game/VANTIS.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$user" | cut -d, -f7)" = 0 ] || fail "the music slider's level is not in the setup file: $user"
# The third slot of the first save page is file slot 2.
[ "$(od -An -tu4 -j 8 -N4 "$WORK/game/VANTIS.SAV" | tr -d ' ')" != 0 ] || fail "no slot 2 in the save file"
keep_shots title wait menu save settings quit-menu
finish
