# MASTOV's demo game in a window on an X server of its own (Xvfb), with the
# real clock: a screenshot of the X display, cut to the window's client
# area, is compared in layout with the headless run's frame at the same
# moment: the title after its fade, then (after the start item) the first
# voiced page, then (two clicks on, in the message wait) the system menu
# the right button opens.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 191 240
source "$(dirname "$0")/window_lib.sh"
fresh_game MASTOV.SAV
# A first play, whatever the build's folder kept of a player's settings.
sed -i 's/^UserSetup=.*/UserSetup=\r/;/^WndPos=/d' "$WORK/game/MASTOV.SUF"

# Places on the screen (tools/demo/mastov_demo.h, the screens' art).
START_ITEM="120 220"
# The headless frames: the title (faded in by 2.3 s); after the start item
# at 2.5 s, the first page waiting for its click; after two clicks, the
# menu in the message wait.
start="2400 move $START_ITEM\n2500 click $START_ITEM\n"
printf "$start" >"$WORK/page.input"
printf "${start}5000 click 320 240\n6500 click 320 240\n8000 rclick 320 240\n" >"$WORK/menu.input"
headless_shot title 2300
headless_shot page 4800 "$WORK/page.input"
headless_shot menu 8800 "$WORK/menu.input"

open_window

# Each input only once the window shows the still moment before it.
xdotool mousemove --window "$wid" 320 400  # off the title's items, as in the headless run
same title
click $START_ITEM
same page
click
still second-page  # the second page written out, its voice under way
click
sleep 0.5
click 320 240 3
same menu
close_window
finish
