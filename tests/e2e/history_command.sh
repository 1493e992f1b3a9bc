# The popup menu's "既読文の再表示" (command 32812) on the "history" game
# (fixtures/trenk2_game_writer.h) of TRENK2, TRENK, DORVA or PELIM ($4 the
# program's name): the item is greyed while window 0 holds one message and
# enabled from the second; taken from the menu it does what the wheel does
# at the same point: with two messages the history view does not open yet
# (it needs more than one page of history), with three it opens on its last
# page; a click closes the view, the page stands as before and the next
# click goes on with the script.
source "$(dirname "$0")/lib.sh"
NAME="$4"
base=()
[ "$NAME" = trenk ] && base=(TRENK)
game="$WORK/game"
"$GAME_WRITER" history "$game" "${base[@]}" || fail "the game writer failed"
programs "$game" DONE
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# The menu's item row, the menu opened by a right click at (100, 100).
item() { convert "$1" -crop 170x18+105+288 +repage -format '%#' info:; }
run() {  # run NAME MS: the input $WORK/NAME.txt
  rm -f "$game/log.txt"
  timeout 120 "$PROG" --headless --max-ms "$2" --input "$WORK/$1.txt" "$game" 2>"$WORK/err_$1.txt"
  expect_status 0 $? "the $1 run"
  expect_quiet "$WORK/err_$1.txt" "$1: "
}
# The menu at each of the first two pages, closed by Escape.
printf '%s\n' "1000 rclick 100 100" "1300 shot $WORK/menu1.bmp" "1400 key escape" "1600 click 320 400" \
  "2000 rclick 100 100" "2300 shot $WORK/menu2.bmp" "2400 key escape" >"$WORK/items.txt"
run items 2600
# The item from the menu (End, then up past the title and help items) or
# the wheel, with PAGES pages shown.
open_by() {  # open_by HOW PAGES
  local clicks=() t=1100 k
  for ((k = 1; k < $2; k++)); do clicks+=("$t click 320 400"); t=$((t + 500)); done
  {
    printf '%s\n' "${clicks[@]}" "$t shot $WORK/page_$1_$2.bmp"
    if [ "$1" = menu ]; then
      printf '%s\n' "$((t + 100)) rclick 100 100" "$((t + 300)) key end" "$((t + 310)) key up" \
        "$((t + 320)) key up" "$((t + 330)) key up" "$((t + 400)) key return"
    else
      echo "$((t + 400)) wheel 120"
    fi
    echo "$((t + 900)) shot $WORK/view_$1_$2.bmp"
    echo "$((t + 1100)) click 320 400"
    echo "$((t + 1400)) shot $WORK/closed_$1_$2.bmp"
    echo "$((t + 1600)) click 320 400"
  } >"$WORK/$1_$2.txt"
  run "$1_$2" $((t + 2000))
  log_after=$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)
}
for f in menu1 menu2; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
[ "$(item "$WORK/menu1.bmp")" != "$(item "$WORK/menu2.bmp")" ] || fail "the item looked the same at one and two messages"
for pages in 2 3; do
  for how in menu wheel; do
    open_by $how $pages
    eval "log_${how}_$pages=\"\$log_after\""
    for f in page view closed; do [ -f "$WORK/${f}_${how}_$pages.bmp" ] || fail "no ${f} shot ($how, $pages pages)"; done
  done
  same "$WORK/view_menu_$pages.bmp" "$WORK/view_wheel_$pages.bmp" ||
    fail "with $pages pages the menu's item did not show what the wheel shows"
done
same "$WORK/page_menu_2.bmp" "$WORK/view_menu_2.bmp" || fail "with two pages the view opened"
same "$WORK/page_menu_3.bmp" "$WORK/view_menu_3.bmp" && fail "with three pages the item opened no view"
same "$WORK/page_menu_3.bmp" "$WORK/closed_menu_3.bmp" || fail "the click did not close the view on the page as it stood"
[ "$log_menu_3" = "DONE " ] || fail "the script did not go on after the view closed: '$log_menu_3'"
[ "$log_wheel_3" = "DONE " ] || fail "the wheel's run did not go on after the view closed: '$log_wheel_3'"
finish
