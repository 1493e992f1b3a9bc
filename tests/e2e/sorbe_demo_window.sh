# SORBE's demo game in a window on an X server of its own (Xvfb), with the
# real clock: screenshots of the X display, cut to the window's client area,
# are compared in layout with the headless run's frames at the same moments:
# the title after its cross-fade; text popup 0 at its click wait; the popup
# menu the right button opens over it; the settings sheet its Properties
# item opens, then answering the mouse (a slider taken, the effects' box
# cleared) and the keys (Home: the music slider to its left end; Enter:
# OK), the game's click wait back; the popup's full page after a click; its
# last character on the next page after another; the item popup's grid
# after a third. Then an item picked with the mouse and
# the menu's quit, answered by Enter: exit status 0, the music level and
# the effects' box written back to SORBE.SUF. Every compared moment comes
# before the item pick, so scenes put in later in the demo do not move them.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 541 590
source "$(dirname "$0")/window_lib.sh"

# Places on the screen (tools/demo/sorbe_demo.h; the menu opens beside the
# pointer, the sheet in the middle): the text popup, the menu's Properties
# item, the sheet's music slider (its thumb), its effects' box.
TEXT="320 380" MIDDLE="320 240" PROPERTIES="370 58" MUSIC_SLIDER="365 292" EFFECTS_BOX="172 265"
ITEM="304 230" QUIT="370 269"

# The headless frames, shot in one run on a fresh copy of the game (a first
# play: no flag stored, so no movie before the title): the title (faded in
# by 2.2 s); the click wait at 4.65 s; the menu over it; the sheet; the
# sheet after the mouse and the keys; the click wait after OK; the full
# page after a click; the last character after a second; the item popup
# after a third.
fresh_game SORBE.SAV
{
  echo "2200 shot $WORK/headless-title.bmp"
  echo "4650 shot $WORK/headless-wait.bmp"
  echo "4700 rclick $MIDDLE"
  echo "4900 shot $WORK/headless-menu.bmp"
  echo "5000 move $PROPERTIES"
  echo "5100 click $PROPERTIES"
  echo "5400 shot $WORK/headless-sheet.bmp"
  echo "5500 click $MUSIC_SLIDER"
  echo "5700 key home"
  echo "5900 click $EFFECTS_BOX"
  echo "6100 shot $WORK/headless-answered.bmp"
  echo "6200 key return"
  echo "6600 shot $WORK/headless-closed.bmp"
  echo "6800 click $TEXT"
  echo "7200 shot $WORK/headless-page.bmp"
  echo "7400 click $TEXT"
  echo "7700 shot $WORK/headless-last.bmp"
  echo "7800 click $TEXT"
  echo "8200 shot $WORK/headless-items.bmp"
} >"$WORK/headless.input"
headless_shots 8400

open_window

# Each input only once the window shows the still moment before it.
xdotool mousemove --window "$wid" $MIDDLE
same title
same wait
click $MIDDLE 3
same menu
click $PROPERTIES
same sheet
click $MUSIC_SLIDER
sleep 0.3
key Home
sleep 0.3
click $EFFECTS_BOX
same answered
key Return
same closed
click $TEXT
same page
click $TEXT
same last
click $TEXT
same items

# The third item picked with the mouse; then the menu's quit, its question
# answered by Enter: the program ends with status 0 and has written the
# music level the keys set and the effects' box the mouse cleared back to
# SORBE.SUF.
click $ITEM
sleep 0.5
click $MIDDLE 3
sleep 0.5
quit_from_menu quit-menu
user=$(tr -d '\r' <"$WORK/game/SORBE.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$user" | cut -d, -f7)" = 0 ] || fail "the music slider's level is not in the setup file: $user"
[ "$(echo "$user" | cut -d, -f3)" = 0 ] || fail "the effects' box is not cleared in the setup file: $user"
finish
