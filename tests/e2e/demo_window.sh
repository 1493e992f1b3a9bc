# KOLVEN's demo game in a window on an X server of its own (Xvfb), with the
# real clock: a screenshot of the X display, cut to the window's client
# area, is compared in layout with the headless run's frame at the same
# moment: the title, then (after はじめから) the background, the character
# over it, then the first page of text in the message window.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 141 190
source "$(dirname "$0")/window_lib.sh"
PROG="$1"
DEMO="$3"
export VN_INSTANCE_DIR="$WORK/instances"
mkdir -p "$VN_INSTANCE_DIR"
cp -r "$DEMO" "$WORK/game"
rm -f "$WORK/game/KOLVEN.SAV"

# The headless frames: the title (faded in by 1.4 s); after はじめから at
# 1.5 s, before the story's first click, after one, and after two.
"$PROG" --headless --max-ms 1400 --screenshot "$WORK/headless-title.bmp" "$WORK/game" 2>/dev/null ||
  fail "the headless run stopped"
title='1500 click 510 248\n'
printf "$title" >"$WORK/zero.input"
printf "${title}4000 click 320 240\n" >"$WORK/one.input"
# (After the second click the story opens the popup menu; Esc closes it.)
printf "${title}4000 click 320 240\n6500 click 320 240\n7100 key Escape\n" >"$WORK/two.input"
"$PROG" --headless --max-ms 3700 --input "$WORK/zero.input" --screenshot "$WORK/headless-background.bmp" "$WORK/game" \
  2>/dev/null || fail "the headless run stopped"
"$PROG" --headless --max-ms 6200 --input "$WORK/one.input" --screenshot "$WORK/headless-character.bmp" "$WORK/game" \
  2>/dev/null || fail "the headless run stopped"
"$PROG" --headless --max-ms 9200 --input "$WORK/two.input" --screenshot "$WORK/headless-page.bmp" "$WORK/game" \
  2>/dev/null || fail "the headless run stopped"
rm -f "$WORK/game/KOLVEN.SAV"

"$PROG" --window "$WORK/game" 2>"$WORK/window.err" &
pid=$!
find_window "$pid" || exit 1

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

# (A terminate signal would ask the quit question on the screen.)
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$failures" -eq 0 ] || exit 1
echo ok
