# KOLVEN's demo game in a window on an X server of its own (Xvfb), with the
# real clock: a screenshot of the X display, cut to the window's client
# area, is compared in layout with the headless run's frame at the same
# moment: the title, then (after はじめから) the background, the character
# over it, then the first page of text in the message window.
#   $1 the program, $2 a work folder, $3 the demo game folder
source "$(dirname "$0")/../sdl/xvfb_lib.sh" "$1" "$2" 141 190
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
wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --onlyvisible --name 'KOLVEN' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { fail "the demo's window did not appear"; kill -KILL "$pid"; exit 1; }

# shot NAME: the X display's picture, cut to the window's client area.
shot() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  x=$X y=$Y
  import -window root "$WORK/root-$1.png"
  convert "$WORK/root-$1.png" -crop "640x480+$x+$y" +repage "$WORK/window-$1.png"
}
# differ NAME: how many pixels differ by more than a little (the window's
# picture went through the X server and its colour depth).
differ() { compare -metric AE -fuzz 3% "$WORK/window-$1.png" "$WORK/headless-$1.bmp" null: 2>&1; }
# same NAME: within 20 s (the real clock, a busy machine) the window shows
# the headless frame: at most 1% of the pixels differ.
same() {
  local d=""
  for _ in $(seq 1 40); do
    shot "$1"
    d=$(differ "$1")
    awk -v d="$d" 'BEGIN { exit !(d + 0 < 3072) }' && { echo "$1: $d pixels differ"; return; }
    sleep 0.5
  done
  fail "$1: $d pixels differ from the headless frame"
}
# A click at X Y (the middle of the window by default), once it has the
# focus (there is no window manager to give it).
click() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" "${1:-320}" "${2:-240}"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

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
