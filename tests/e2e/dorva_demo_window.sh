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

# Places on the screen (tools/demo/dorva_demo.h; the menu opens beside the
# pointer, moved up to fit the screen, the sheet in the middle): the
# window's text, the middle, the menu's Properties and quit items.
TEXT="320 420" MIDDLE="320 240" PROPERTIES="370 113" QUIT="370 323"
# The hero's name, typed through the desktop's keyboard input.
NAME="ドルヴァ"

fresh_game DORVA.SAV
name_entry_opening_input >"$WORK/headless.input"
headless_shots 8000

open_window
play_name_entry_opening

# The menu by Tab, its quit, the question answered by Enter.
quit_by_tab_menu
grep -aq '^UserSetup=' "$WORK/game/DORVA.SUF" || fail "DORVA.SUF not written back"
keep_shots title name preset wait menu sheet line tab-menu question
finish
