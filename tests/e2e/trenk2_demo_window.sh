# TRENK2's demo game in a window on an X server of its own (Xvfb), with the
# real clock: screenshots of the X display, cut to the window's client area,
# are compared in layout with the headless run's frames at the same moments:
# the title after its cross-fade (Down, Down, Up and Enter on its items
# start the story); window 0 at its first click wait; the popup menu the
# right button opens over it; the settings sheet its Properties item opens;
# the click wait again after Esc closed the sheet; the full page after a
# click. Then the menu opened by Tab, its quit, answered by Enter: exit
# status 0, and "TRENK2.SUF" written back.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 661 710
source "$(dirname "$0")/window_lib.sh"

# Places on the screen (tools/demo/trenk2_demo.h; the menu opens beside the
# pointer, clamped to the screen, the sheet in the middle): the window's
# text, the middle, the menu's Properties and quit items.
TEXT="320 400" MIDDLE="320 240" PROPERTIES="370 58" QUIT="370 269"

fresh_game TRENK2.SAV
{
  title_keys_input
  menu_sheet_input 3900 page
} >"$WORK/headless.input"
headless_shots 7000

open_window
play_title_keys
play_menu_sheet page

# The menu by Tab, its quit, the question answered by Enter.
quit_by_tab_menu
grep -aq '^UserSetup=' "$WORK/game/TRENK2.SUF" || fail "TRENK2.SUF not written back"
finish
