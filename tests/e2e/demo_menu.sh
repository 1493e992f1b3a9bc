# KOLVEN's demo menus played on their own on `kolven --headless`: the demo
# folder's START replaced by the menus' own (a page, then PMENU five times,
# then a save into slot 1). The popup menu appears; its first scenario item
# shows PPMENU1's page and the menu comes back; プロパティ opens the settings
# sheet, whose scenario page (by its tab) changes a radio, a check box and a
# slider, OK; SAVE opens the save sheet, OK saves into slot 0; show/hide
# windows hides them and a click shows them; the second scenario item shows
# PPMENU2's page and returns without the menu; the message skip skips the
# last page and the run ends by itself. Both slots hold the option values.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/demo_lib.sh"
source "$HERE/demo_menu_input.sh"

# The whole input: the first page read at 1.5 s calls PMENU; the tour's part
# (menu, PPMENU1, menu, the settings sheet) from there; then the rest.
{
  echo "1500 click 100 240"
  pmenu_input 1500
  cat <<'LINES'
5300 click 100 240
5700 key s
6200 click 266 405
6500 click 361 405
7000 click 100 240
7500 key home
7600 key enter
8100 click 100 240
8600 click 100 240
9100 key z
9600 click 100 240
10100 click 100 240
10600 key m
LINES
} >"$WORK/input"

# play NAME MAX_MS: the run cut at MAX_MS (an input line after it keeps any
# menu or sheet open up to then); the screenshot goes to NAME.bmp.
play() {
  local name=$1 max=$2
  { cat "$WORK/input"; [ "$max" -lt 29000 ] && echo "29000 move 1 1"; } >"$WORK/$name.input"
  rm -rf "$WORK/game"
  cp -r "$DEMO" "$WORK/game"
  rm -f "$WORK/game/KOLVEN.SAV"
  "$CHECK" part "$WORK/game" PMENU || fail "$name: the part's folder could not be written"
  "$PROG" --headless --max-ms "$max" --input "$WORK/$name.input" --screenshot "$WORK/$name.bmp" \
    --audio-out "$WORK/$name.wav" "$WORK/game" 2>"$WORK/$name.err"
  local status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status"
  grep -q . "$WORK/$name.err" && fail "$name: unexpected output: $(head -5 "$WORK/$name.err")"
}
# pixel NAME X Y: blue green red of the screenshot's pixel (bottom-up rows).
pixel() { od -An -tu1 -j $((54 + ((479 - $3) * 640 + $2) * 3)) -N3 "$WORK/$1.bmp" | tr -s ' ' | sed 's/^ //'; }
# rows NAME FROM TO: the screenshot's rows FROM..TO-1 (top-down numbers).
rows() { tail -c 921600 "$WORK/$1.bmp" | head -c $(((480 - $2) * 1920)) | tail -c $((($3 - $2) * 1920)); }
BACK="60 30 20"  # the part's screen fill (blue green red)
FACE="192 192 192"
is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ] || fail "$1: pixel ($2, $3) is $(pixel "$1" "$2" "$3"), wanted $4 ($5)"; }
isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ] || fail "$1: pixel ($2, $3) is $4 ($5)"; }

play first 1400
is first 400 100 "$BACK" "no menu before PMENU"
play menu 1800
is menu 400 100 "$FACE" "the popup menu at (320, 200), moved up to fit"
play summary 2600
is summary 400 100 "$BACK" "the menu closed for PPMENU1"
cmp -s <(rows summary 0 340) <(rows first 0 340) || fail "summary: the screen above the window changed"
cmp -s <(rows summary 340 480) <(rows first 340 480) && fail "summary: the window does not show PPMENU1's page"
play again 3200
is again 400 100 "$FACE" "the menu again after PPMENU1"
play sheet 3700
isnt sheet 300 65 "$BACK" "the settings sheet's caption"
play options 4100
isnt options 300 65 "$BACK" "the settings sheet's caption"
cmp -s <(rows options 100 300) <(rows sheet 100 300) && fail "options: the scenario's page is not shown"
play closed 5000
is closed 300 65 "$BACK" "the settings sheet closed with OK"
is closed 400 100 "$BACK" "no menu after the sheet"
play data 6000
isnt data 300 65 "$BACK" "the save sheet's caption"
play hidden 7900
is hidden 320 420 "$BACK" "the message window hidden"
play shown 8400
isnt shown 320 420 "$BACK" "the message window shown again"
play pause 9400
cmp -s <(rows pause 340 480) <(rows summary 340 480) && fail "pause: the window does not show PPMENU2's page"
cmp -s <(rows pause 340 480) <(rows first 340 480) && fail "pause: the window does not show PPMENU2's page"

# The whole run: the save sheet's save (slot 0) and the script's (slot 1)
# hold what the option page set; the skip ended it long before --max-ms.
play whole 30000
values="40=2 41=1 42=60"
"$CHECK" variables "$WORK/game/KOLVEN.SAV" 0 $values || fail "whole: slot 0 (the save sheet) lacks the option values"
"$CHECK" variables "$WORK/game/KOLVEN.SAV" 1 $values || fail "whole: slot 1 (the script) lacks the option values"
seconds=$(soxi -D "$WORK/whole.wav" 2>/dev/null || echo 999)
awk -v s="$seconds" 'BEGIN { exit !(s > 10 && s < 20) }' || fail "whole: the run lasted ${seconds} s of virtual time"

finish
