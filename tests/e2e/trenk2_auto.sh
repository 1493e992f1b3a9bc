# TRENK2's automatic reading on the "auto" game (fixtures/
# trenk2_game_writer.h): two pages end at the script's click wait, then
# "END" stands. Left alone the first page stands. With automatic reading
# switched on from the popup menu (right click, End, then up past the
# title, help and read-text items to automatic reading, Enter) each page
# passes without a click once the delay its characters give at the save
# file's wait factor has run: 1320 ms for the first (10 characters), 280 ms
# for the second (3).
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" auto "$game" || fail "the game writer failed"
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

printf '1000 shot %s\n3500 shot %s\n' "$WORK/alone1.bmp" "$WORK/alone2.bmp" >"$WORK/alone.txt"
timeout 120 "$PROG" --headless --max-ms 4000 --input "$WORK/alone.txt" "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the run without automatic reading"
expect_quiet "$WORK/err1.txt"
same "$WORK/alone1.bmp" "$WORK/alone2.bmp" || fail "the page passed without automatic reading"

{
  echo "1000 shot $WORK/page1.bmp"
  echo "1100 rclick 100 100"
  echo "1300 key end"
  for t in 1310 1320 1330 1340; do echo "$t key up"; done
  echo "1400 key return"
  # The first delay runs from the switch (1400) to 2720, the second from
  # there to 3000.
  echo "2650 shot $WORK/page1_late.bmp"
  echo "2800 shot $WORK/page2.bmp"
  echo "2930 shot $WORK/page2_late.bmp"
  echo "3100 shot $WORK/end.bmp"
} >"$WORK/input.txt"
timeout 120 "$PROG" --headless --max-ms 4000 --input "$WORK/input.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the run with automatic reading"
expect_quiet "$WORK/err2.txt"
for f in page1 page1_late page2 page2_late end; do [ -f "$WORK/$f.bmp" ] || fail "no $f shot"; done
same "$WORK/page1.bmp" "$WORK/page1_late.bmp" || fail "the first page did not stand until its delay had run"
same "$WORK/page1.bmp" "$WORK/page2.bmp" && fail "the first page did not pass after its delay"
same "$WORK/page2.bmp" "$WORK/page2_late.bmp" || fail "the second page did not stand until its delay had run"
same "$WORK/page2.bmp" "$WORK/end.bmp" && fail "the second page did not pass after its delay"
"$GAME_WRITER" autosheet "$WORK/sheetgame" || fail "the autosheet game writer failed"
# The popup menu at 800 ms and its SAVE (End, then up past the title,
# help, read-text, automatic-reading and both skip items).
menu_save() {
  echo "800 rclick 100 100"
  echo "1000 key end"
  for t in 1010 1020 1030 1040 1050 1060 1070; do echo "$t key up"; done
  echo "1200 key return"
}
# sheet_run NAME PASSES LINES...: op 229's sheet closed at 3300 (Escape); the
# first page at 3600 and 2 s later: it passed by automatic reading (PASSES
# yes) or stood (no).
sheet_run() {
  local name=$1 passes=$2
  shift 2
  {
    printf '%s\n' "$@"
    echo "3300 key escape"
    echo "3600 shot $WORK/${name}_page.bmp"
    echo "5600 shot $WORK/${name}_late.bmp"
  } >"$WORK/$name.txt"
  timeout 120 "$PROG" --headless --max-ms 6000 --input "$WORK/$name.txt" "$WORK/sheetgame" 2>"$WORK/err_$name.txt"
  expect_status 0 $? "the $name run"
  expect_quiet "$WORK/err_$name.txt" "$name: "
  for f in page late; do [ -f "$WORK/${name}_$f.bmp" ] || fail "no $f shot of the $name run"; done
  if [ "$passes" = yes ]; then
    same "$WORK/${name}_page.bmp" "$WORK/${name}_late.bmp" && fail "$name: automatic reading had ended"
  else
    same "$WORK/${name}_page.bmp" "$WORK/${name}_late.bmp" || fail "$name: automatic reading went on"
  fi
}
sheet_run menu_sheet_released no "500 keydown shift" "$(menu_save)" "1600 keyup shift" "1800 key escape"
sheet_run menu_sheet_held yes "500 keydown shift" "$(menu_save)" "1800 key escape" "2000 keyup shift"
sheet_run op229_sheet_released no "500 keydown shift" "3200 keyup shift"
sheet_run op229_sheet_held yes "500 keydown shift" "3500 keyup shift"
sheet_run menu_pressed yes "800 rclick 100 100" "1000 keydown shift" "1200 key escape" "1400 keyup shift"
sheet_run menu_released no "500 keydown shift" "700 keyup shift" "800 rclick 100 100" "1000 keydown shift" \
  "1100 keyup shift" "1200 key escape"
finish
