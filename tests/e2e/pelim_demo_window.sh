# PELIM's demo game in a window on an X server of its own (Xvfb), with the
# real clock and SDL's disk audio driver recording the sound output:
# screenshots of the X display, cut to the window's client area, are
# compared in layout with the headless run's frames at the same moments:
# the title after its cross-fade (Down, Down, Up and Enter on its items
# start the story); the hero's name typed by xdotool into the name-entry
# dialog's field, the second entry showing it selected; window 0 at its
# first click wait; the popup menu the right button opens over it; the
# settings sheet its Properties item opens; the click wait again after Esc
# closed the sheet; the second line after a click; the prices' page (the
# backslash drawn as the full-width yen sign, in the window and on the
# board). Then on through the choice to the route's page, where CD track 2
# plays from its file in the folder (its tone is found in the recorded
# output), and the sound scene. Then the menu opened by Tab, its quit, answered by Enter: exit
# status 0, and "PELIM.SUF" written back. The window's frames are kept in
# docs/screenshots/pelim/ when VN_SCREENSHOTS names that folder.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 831 860
source "$(dirname "$0")/window_lib.sh"

# Places on the screen (tools/demo/pelim_demo.h; the menu opens beside the
# pointer, moved up to fit the screen, the sheet in the middle): the
# window's text, the middle, the menu's Properties and quit items, the
# choice's first item.
TEXT="320 420" MIDDLE="320 240" PROPERTIES="370 113" QUIT="370 323" FIRST="200 416"
# The hero's name, typed through the desktop's keyboard input.
NAME="ミオ"

fresh_game PELIM.SAV
{
  name_entry_opening_input
  echo "7600 click $TEXT"
  echo "8800 shot $WORK/headless-prices.bmp"
} >"$WORK/headless.input"
headless_shots 9000

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/disk.raw"
open_window
play_name_entry_opening
click $TEXT
same prices
# On to the sound scene: the pause, the last page before the choice, the
# choice's first item, the route's page (CD track 2 plays under it), each
# clicked once it has come to rest.
click $TEXT
sleep 2
still before-choice
click $TEXT
still choice
click $FIRST
sleep 0.5
still route
click $TEXT
sleep 3.5
shot sound

# The menu by Tab, its quit, the question answered by Enter.
quit_by_tab_menu
grep -aq '^UserSetup=' "$WORK/game/PELIM.SUF" || fail "PELIM.SUF not written back"
# The recorded output (16-bit stereo at the program's 22050 Hz): CD track
# 2's tone of 880 Hz.
OUT="$WORK/disk.wav"
source "$(dirname "$0")/band_lib.sh"
sox -t raw -r 22050 -e signed -b 16 -c 2 "$WORK/disk.raw" "$OUT" 2>/dev/null || fail "no recorded output"
length=$(soxi -D "$OUT" 2>/dev/null || echo 0)
cd2=$(first_heard 0 "$length" 880)
within "$cd2" 1 "$length" || fail "CD track 2's tone not in the recorded output (${length} s long)"
keep_shots title name preset wait menu sheet line prices sound tab-menu question
finish
