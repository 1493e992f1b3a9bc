# KOLVEN's demo game played whole on `kolven --headless` from one input
# script per run, as a player would: the title (its items drawn and
# highlighted under the pointer, おまけ and back), はじめから, the story with
# the popup menu's call, the backlog opened by the wheel and closed again, a
# close of the window answered no on the quit question, the two-way choice,
# the story's own save and load, the backlog by Page Up and Esc, the
# confirmation box, the save screen (saving into slot 1), the options screen
# (the music volume changed, OK), the end card under the window's page that
# ends the demo (what the right button and the title offer), a click on it
# back to the title; then
# つづきから, the load screen loading slot 1, the end again, and 終了 answered
# yes on the quit question. A second run opens 設定 on the title, takes the
# other route, answers no to the box and cancels the options screen.
# Checked: the frames at chosen moments (shots in the input script; the
# confirmation screens with the words of their pictures), the
# save file's slots, the setup file written back at the end, the sound mix,
# exit status 0 and a quiet standard error.
#
# The demo's parts play their own screens from their snippets when they are
# there (demo_menu_input.sh at the popup menu's call, demo_extra_input.sh at
# the title's おまけ); a missing snippet is an empty one that takes 0 ms.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
DEMO="$3"
CHECK="$4"

# The parts' snippets: NAME_input BASE prints their lines, NAME_MS is when
# they are done.
pmenu_input() { :; }
extra_input() { :; }
PMENU_MS=0
EXTRA_MS=0
for part in menu extra; do
  [ -f "$HERE/demo_${part}_input.sh" ] && source "$HERE/demo_${part}_input.sh"
done

# Places on the screen (tools/demo/demo_game.h and the screens' art).
item() { echo "$((420 + 90)) $((230 + 46 * $1 + 18))"; }  # the centre of title item N
TITLE_START=0 TITLE_CONTINUE=1 TITLE_EXTRA=2 TITLE_SETTINGS=3 TITLE_QUIT=4
MIDDLE="320 240"
CHOICE_SEA="200 410" CHOICE_TOWN="200 446"
QUIT_YES="256 270" QUIT_NO="392 270"          # the quit picture's buttons
BOX_YES="286 282" BOX_NO="360 282"            # the message box's buttons
SLOT1="172 158" SLOT_YES="240 396" SLOT_RETURN="590 452"
MUSIC_BAR="455 218" OPTIONS_OK="255 92"        # the music bar at 455: volume 121
MUSIC_AFTER=121

# The input script is written with a clock: `at MS EVENT` puts the event
# MS after the clock, `later MS` moves the clock on.
T=0
IN=""
at() {
  local ms=$1
  shift
  echo "$((T + ms)) $*" >>"$IN"
}
later() { T=$((T + $1)); }
# A click with the pointer brought there first.
click() {
  at "$1" move $2 $3
  at "$(($1 + 100))" click $2 $3
}
shot() { at "$1" shot "$WORK/$RUN-$2.bmp"; }
snippet() {  # snippet NAME MS: the part's lines from its call, MS after the clock; the clock goes past them
  later "$2"
  "${1}_input" "$T" >>"$IN"
  local ms_var="${1^^}_MS"
  later "${!ms_var}"
}

# One run: ROUTE 0 (sea) or 1 (town); FULL 1 saves on the save screen and
# changes the music volume, 0 answers no and cancels.
tour_input() {
  local route=$1 full=$2
  T=0
  : >"$IN"
  # The title: faded in, an item highlighted under the pointer, おまけ and
  # back (the title drawn again).
  shot 1200 title
  at 1300 move $(item $TITLE_START)
  shot 1500 title-lit
  click 2000 $(item $TITLE_EXTRA)
  later 2100
  snippet extra 200  # the call follows the click's release at once
  at 1000 move $MIDDLE
  shot 1500 title-again
  later 1600
  if [ "$full" = 0 ]; then
    # 設定 on the title, cancelled with the right button.
    click 500 $(item $TITLE_SETTINGS)
    shot 1500 title-options
    at 2000 rclick $MIDDLE
    shot 3000 title-after-options
    later 3000
  fi
  click 500 $(item $TITLE_START)
  later 600
  # The story: two transitions, then the window opens and the popup menu's
  # call comes.
  click 2500 $MIDDLE
  click 5000 $MIDDLE
  later 5100
  snippet pmenu 500  # the window has opened by then
  # Three voiced pages, the chime's page, the choice.
  click 2500 $MIDDLE
  click 5000 $MIDDLE
  click 7500 $MIDDLE
  click 10000 $MIDDLE
  if [ "$route" = 0 ]; then click 12500 $CHOICE_SEA; else click 12500 $CHOICE_TOWN; fi
  later 12600
  # On the route's page: the backlog by the wheel, an older page, back to
  # the newest and closed by the wheel.
  shot 1400 page
  at 1500 wheel 120 $MIDDLE
  shot 2500 backlog
  at 3000 wheel 120 $MIDDLE
  shot 4000 backlog-older
  at 4500 wheel -120 $MIDDLE
  at 5500 wheel -120 $MIDDLE
  shot 6500 page-after-backlog
  # The window's close asks; no goes on playing.
  at 7000 close
  shot 8000 quit-question
  click 8500 $QUIT_NO
  shot 9500 page-after-quit
  later 9600
  # The story saves and loads (op 239); after the load, two pages (on the
  # first, the backlog by Page Up, closed by Esc), then the question in the box.
  click 1000 $MIDDLE
  click 3500 $MIDDLE
  shot 5500 loaded-page
  at 5600 key PGUP
  shot 6600 backlog-by-key
  at 7000 key ESC
  shot 8000 loaded-page-after-backlog
  click 8500 $MIDDLE
  click 11000 $MIDDLE
  shot 12000 box
  later 12100
  if [ "$full" = 1 ]; then
    click 500 $BOX_YES
    # The save screen: slot 1, yes, back.
    shot 1500 save-screen
    click 2000 $SLOT1
    shot 3000 save-confirm
    click 3500 $SLOT_YES
    shot 4500 saved
    click 5000 $SLOT_RETURN
    later 6000
  else
    click 500 $BOX_NO
    later 1000
  fi
  # The options screen: the music volume, then OK (or the right button: cancel).
  click 1000 $MIDDLE
  shot 2000 options
  if [ "$full" = 1 ]; then
    click 2500 $MUSIC_BAR
    click 3500 $OPTIONS_OK
  else
    at 2500 rclick $MIDDLE
  fi
  later 4500
  # The last page, the end card with the window's page that ends the demo,
  # a click on it: the title.
  click 1000 $MIDDLE
  shot 3500 end
  click 4000 $MIDDLE
  shot 5500 title-back
  later 5600
  if [ "$full" = 1 ]; then
    # つづきから: slot 1 on the load screen, the end once more.
    click 500 $(item $TITLE_CONTINUE)
    shot 1500 load-screen
    click 2000 $SLOT1
    click 3000 $SLOT_YES
    click 5500 $MIDDLE
    shot 8000 end-again
    click 8500 $MIDDLE
    later 10000
  fi
  # 終了 and yes.
  click 500 $(item $TITLE_QUIT)
  shot 1500 quit-title
  click 2000 $QUIT_YES
  later 2100
  END_AT=$T
}

pixel() {  # pixel SHOT X Y RRGGBB WHAT
  "$CHECK" pixel "$WORK/$RUN-$1.bmp" "$2" "$3" "$4" 2>/dev/null || fail "$RUN: $5 ($1 at $2,$3 is not $4)"
}
confirm() {  # confirm SHOT KIND WHAT: the confirmation screen with its question's and buttons' words
  "$CHECK" confirm "$WORK/$RUN-$1.bmp" "$2" || fail "$RUN: $3"
}
same() {  # same SHOT SHOT WHAT
  cmp -s <(tail -c 921600 "$WORK/$RUN-$1.bmp") <(tail -c 921600 "$WORK/$RUN-$2.bmp") || fail "$RUN: $3"
}
differ() {  # differ SHOT SHOT WHAT
  cmp -s <(tail -c 921600 "$WORK/$RUN-$1.bmp") <(tail -c 921600 "$WORK/$RUN-$2.bmp") && fail "$RUN: $3"
}
# end_page SHOT WANT.rows WHAT: the end card WANT above the message window,
# and over the window's rows its last page: three lines of text (white
# pixels in each line's band), nothing below them.
white() { convert "$1" -crop "620x$3+10+$2" +repage -fuzz 10% -fill white -opaque white -fill black +opaque white \
  -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null; }
end_page() {
  local y n
  cmp -s <(tail -c $((340 * 640 * 3)) "$1") <(tail -c $((340 * 640 * 3)) "$2") ||
    fail "$3: above the message window the end card is not the route's"
  for y in 356 376 396; do
    n=$(white "$1" $y 18)
    [ "${n:-0}" -gt 150 ] || fail "$3: the end's page has no line of text at row $y (${n:-no} white pixels)"
  done
  n=$(white "$1" 416 50)
  [ "${n:-1}" = 0 ] || fail "$3: the end's page has more than its three lines (${n:-no count})"
}
user_setup() {  # the setup file's nine numbers
  tr -d '\r' <"$WORK/$RUN/KOLVEN.SUF" | sed -n 's/^UserSetup=//p'
}

play() {  # play RUN ROUTE FULL
  RUN=$1
  IN="$WORK/$RUN.input"
  rm -rf "$WORK/$RUN"
  cp -r "$DEMO" "$WORK/$RUN"
  rm -f "$WORK/$RUN/KOLVEN.SAV"
  # The settings start from the setup file's defaults.
  sed -i '/^UserSetup=/d' "$WORK/$RUN/KOLVEN.SUF"
  tour_input "$2" "$3"
  local max=$((END_AT + 30000))
  "$PROG" --headless --max-ms "$max" --input "$IN" --audio-out "$WORK/$RUN.wav" "$WORK/$RUN" 2>"$WORK/$RUN.err"
  local status=$?
  [ "$status" = 0 ] || fail "$RUN: exit status $status"
  grep -q . "$WORK/$RUN.err" && fail "$RUN: unexpected output: $(head -5 "$WORK/$RUN.err")"
  # The run ended on the quit's yes, long before --max-ms.
  local seconds
  seconds=$(soxi -D "$WORK/$RUN.wav" 2>/dev/null || echo 999)
  awk -v s="$seconds" -v e="$END_AT" 'BEGIN { exit !(s * 1000 < e + 3000) }' ||
    fail "$RUN: the run lasted ${seconds} s of virtual time, the quit's yes came at ${END_AT} ms"
  local peak
  peak=$(sox "$WORK/$RUN.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.05) }' || fail "$RUN: the mix is silent (peak ${peak:-none})"
}

common_checks() {  # common_checks ROUTE
  local end=end-town
  [ "$1" = 0 ] && end=end-sea
  "$CHECK" title "$WORK/$RUN-title.bmp" || fail "$RUN: the title is not its picture with its labels"
  "$CHECK" lit "$WORK/$RUN-title.bmp" "$WORK/$RUN-title-lit.bmp" 0 || fail "$RUN: はじめから is not highlighted"
  same title title-again "the title is not drawn again whole after おまけ"
  same title title-back "the end does not go back to the title"
  pixel backlog 30 20 204060 "the backlog is not open"
  pixel backlog-by-key 30 20 204060 "Page Up does not open the backlog"
  same loaded-page loaded-page-after-backlog "Esc does not close the backlog"
  differ backlog backlog-older "the wheel shows no older page in the backlog"
  same page page-after-backlog "the story's page is not back after the backlog"
  pixel quit-question 130 110 3050A0 "closing the window does not ask the quit question"
  confirm quit-question quit "the quit question shows no words"
  same page page-after-quit "the page is not back after no to the quit question"
  pixel box 160 128 202080 "the confirmation box is not open"
  confirm box box "the confirmation box's buttons show no words"
  pixel options 630 470 102030 "the options screen is not open"
  "$CHECK" options "$WORK/$RUN-options.bmp" || fail "$RUN: the options screen's items show no words"
  "$CHECK" screen "$end" "$WORK/want-$end.rows" || fail "the helper has no screen $end"
  end_page "$WORK/$RUN-end.bmp" "$WORK/want-$end.rows" "$RUN"
  pixel quit-title 130 110 3050A0 "終了 does not ask the quit question"
  confirm quit-title quit "the quit question from 終了 shows no words"
  "$CHECK" save "$WORK/$RUN/KOLVEN.SAV" "$1" 0 || fail "$RUN: slot 0 is not what the story saved"
}

# The town, every screen.
play whole 1 1
common_checks 1
pixel save-screen 630 10 206040 "the save screen is not open"
pixel save-confirm 130 130 309030 "saving into the empty slot 1 is not asked"
pixel saved 630 10 206040 "the save screen is not back on its page after the save"
pixel load-screen 630 10 204060 "the load screen is not open"
end_page "$WORK/whole-end-again.bmp" "$WORK/want-end-town.rows" "whole: after the load of slot 1"
"$CHECK" save "$WORK/whole/KOLVEN.SAV" 1 1 || fail "whole: slot 1 is not what the save screen saved"
setup=$(user_setup)
[ "$(echo "$setup" | cut -d, -f7)" = "$MUSIC_AFTER" ] ||
  fail "whole: the setup file's music volume is not the options screen's $MUSIC_AFTER (UserSetup=$setup)"

# The sea, answering no and cancelling; 設定 on the title.
play short 0 0
common_checks 0
pixel title-options 630 470 102030 "設定 on the title does not open the options screen"
"$CHECK" options "$WORK/short-title-options.bmp" || fail "short: the options screen from 設定 shows no words"
same title title-after-options "the title is not back after the options screen"
"$CHECK" save "$WORK/short/KOLVEN.SAV" 0 1 2>/dev/null && fail "short: slot 1 was saved without the save screen"
setup=$(user_setup)
[ -n "$setup" ] || fail "short: the setup file was not written back"
[ "$(echo "$setup" | cut -d, -f7)" = 128 ] ||
  fail "short: a cancelled options screen changed the music volume (UserSetup=$setup)"

finish
