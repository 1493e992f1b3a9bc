# KOLVEN's demo game in a window on an X server of its own (Xvfb), with the
# real clock: a screenshot of the X display, cut to the window's client
# area, is compared in layout with the headless run's frame at the same
# moment: the title, then (after はじめから) the background, the character
# over it, then the first page of text in the message window.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 141 190
source "$(dirname "$0")/window_lib.sh"
fresh_game KOLVEN.SAV

# The headless frames: the title (faded in by 1.4 s); after はじめから at
# 1.5 s, before the story's first click, after one, and after two.
headless_shot title 1400
title='1500 click 510 248\n'
printf "$title" >"$WORK/zero.input"
printf "${title}4000 click 320 240\n" >"$WORK/one.input"
# (After the second click the story opens the popup menu; Esc closes it.)
printf "${title}4000 click 320 240\n6500 click 320 240\n7100 key Escape\n" >"$WORK/two.input"
headless_shot background 3700 "$WORK/zero.input"
headless_shot character 6200 "$WORK/one.input"
headless_shot page 9200 "$WORK/two.input"

open_window find_window

# Each click only once the window shows the still moment before it.
xdotool mousemove --window "$wid" 320 240  # off the title's items, as in the headless run
same title
click 510 248
same background
click
same character
click
sleep 1.5
xdotool key --window "$wid" Escape
same page
close_window
finish
