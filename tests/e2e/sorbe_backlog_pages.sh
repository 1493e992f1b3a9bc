# SORBE's backlog on its "backlog" game, the game waiting at its fourth
# message (ＤＤＤＤ) with three earlier ones (Ａ; ＢＢ; ＣＣＣ over ＣＣ)
# in reach. Each page shown equals the one the checker draws from the same
# lines, sizes, colours (ops 161, 162) and label. Page Up and Up go a page
# back, not below the oldest; Down and Page Down a page on; Home to the
# oldest; a released Enter a page on, past the newest it closes; the wheel
# turned up a page back, down a page on. Home
# released opens at the oldest page, the wheel, Page Up, Up and the
# read-text command at the newest; End, a right click, a click on the last
# page and Esc close, and window 0 shows its own text again each time, the
# script still held at its click wait. With the backlog open the cursor is
# cursor file 2 over window 0's frame and 5 over window 0 and the rest of
# the window; a drag by the frame shows the outline and moves window 0 by
# the drag's distance, when the button is let go or when a page change
# ends the drag (a released Enter). Ctrl pressed before the backlog and let go inside it
# is not held after it: the next message types at its pace (a second run,
# Ctrl let go only after the backlog, types it at once). After op 160
# cleared the log nothing opens the backlog.
source "$(dirname "$0")/lib.sh"
CHECK="$4"
game="$WORK/game"
"$GAME_WRITER" backlog "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
pixel() { convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6; }
# page SHOT PAGE X Y [DX DY]: the shot shows that backlog page, window 0
# at X Y (and the outline of a drag moved by DX DY).
page() {
  local shot="$1"
  shift
  local out
  out=$("$CHECK" "$WORK/$shot.bmp" "$@") || fail "$shot: not backlog page $1 at $2,$3: $out"
}
input() {  # input CTRL_UP_MS
  for t in 600 1100 1600; do echo "$t click 200 350"; done
  echo "2000 shot $WORK/text.bmp"
  # Stepping through the pages.
  echo "2100 wheel 120 50 50";  echo "2150 shot $WORK/s_open.bmp"
  echo "2200 key PGUP";         echo "2250 shot $WORK/s_pgup.bmp"
  echo "2300 key UP";           echo "2350 shot $WORK/s_up.bmp"
  echo "2400 key PGUP";         echo "2450 shot $WORK/s_floor.bmp"
  echo "2500 key DOWN";         echo "2550 shot $WORK/s_down.bmp"
  echo "2600 key PGDN";         echo "2650 shot $WORK/s_pgdn.bmp"
  echo "2700 key HOME";         echo "2750 shot $WORK/s_home.bmp"
  echo "2800 key ENTER";        echo "2850 shot $WORK/s_enter.bmp"
  echo "2900 keydown ENTER";    echo "2950 shot $WORK/s_enterdown.bmp"
  echo "3000 keyup ENTER";      echo "3050 shot $WORK/s_enterup.bmp"
  echo "3100 key ENTER";        echo "3150 shot $WORK/c_enter.bmp"
  # Openers and closers.
  echo "3200 key HOME";         echo "3250 shot $WORK/o_home.bmp"
  echo "3300 key END";          echo "3350 shot $WORK/c_end.bmp"
  echo "3400 wheel 120 50 50";  echo "3450 shot $WORK/o_wheel.bmp"
  echo "3500 rclick 50 50";     echo "3550 shot $WORK/c_right.bmp"
  echo "3600 key PGUP";         echo "3650 shot $WORK/o_pgup.bmp"
  echo "3700 click 200 350";    echo "3750 shot $WORK/c_click.bmp"
  echo "3800 command 32812";    echo "3850 shot $WORK/o_command.bmp"
  echo "3860 wheel 120 50 50";  echo "3870 shot $WORK/s_wheelup.bmp"
  echo "3880 wheel -120 50 50"; echo "3890 shot $WORK/s_wheeldown.bmp"
  echo "3900 key ESC";          echo "3950 shot $WORK/c_esc.bmp"
  # The cursor over the frame, window 0 and the rest; a frame drag.
  echo "4000 key UP";           echo "4050 shot $WORK/o_up.bmp"
  echo "4100 move 105 350";     echo "4120 cursorshot $WORK/cur_frame.bmp"
  echo "4200 move 200 350";     echo "4220 cursorshot $WORK/cur_popup.bmp"
  echo "4300 move 50 50";       echo "4320 cursorshot $WORK/cur_window.bmp"
  echo "4400 down left 105 350"
  echo "4450 move 125 330";     echo "4500 shot $WORK/drag.bmp"
  echo "4550 up left 125 330";  echo "4600 shot $WORK/moved.bmp"
  # A second drag, from a page before the newest, ended by a released Enter
  # (a page on) while the button still holds it.
  echo "4610 key PGUP"
  echo "4620 down left 125 330"
  echo "4630 move 135 320";     echo "4640 shot $WORK/drag2.bmp"
  echo "4650 key ENTER";        echo "4660 shot $WORK/moved2.bmp"
  echo "4670 up left 135 320";  echo "4680 shot $WORK/moved3.bmp"
  echo "4700 key ESC";          echo "4750 shot $WORK/c_moved.bmp"
  # Ctrl pressed before the backlog, let go inside it (or after it).
  echo "4800 keydown CTRL"
  echo "4900 wheel 120 50 50";  echo "4950 shot $WORK/o_ctrl.bmp"
  echo "$1 keyup CTRL"
  echo "5100 key ESC"
  echo "5200 click 250 330";    echo "5400 shot $WORK/typing.bmp"
  echo "5900 shot $WORK/typed.bmp"
  # The log cleared by op 160.
  echo "6000 key HOME"; echo "6100 wheel 120 50 50"; echo "6200 command 32812"; echo "6300 key UP"
  echo "6400 shot $WORK/after_clear.bmp"
}
run() {
  rm -f "$game/log.txt"
  input "$1" >"$WORK/input.txt"
  timeout 300 "$PROG" --headless --max-ms 6500 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
  expect_status 0 $? "the backlog game"
  [ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
}

# Ctrl let go only after the backlog: the next message is typed at once.
run 5500
same "$WORK/typing.bmp" "$WORK/typed.bmp" || fail "with Ctrl held the next message was not typed at once"

run 5000
"$CHECK" "$WORK/text.bmp" 2 100 300 >/dev/null && fail "the game shows a backlog page before the backlog"
for s in s_open:2 s_pgup:1 s_up:0 s_floor:0 s_down:1 s_pgdn:2 s_home:0 s_enter:1 s_enterdown:1 s_enterup:2 \
         o_home:0 o_wheel:2 o_pgup:2 o_command:2 s_wheelup:1 s_wheeldown:2 o_up:2; do
  page "${s%:*}" "${s#*:}" 100 300
done
page o_ctrl 2 130 270
for c in c_enter c_end c_right c_click c_esc; do
  same "$WORK/$c.bmp" "$WORK/text.bmp" || fail "$c: window 0 does not show its own text again after the backlog"
done
[ "$(pixel "$WORK/cur_frame.bmp" 16,16)" = C03030 ] || fail "over window 0's frame the cursor is not cursor file 2"
[ "$(pixel "$WORK/cur_popup.bmp" 16,16)" = 3050C0 ] || fail "over window 0 the cursor is not cursor file 5"
[ "$(pixel "$WORK/cur_window.bmp" 16,16)" = 3050C0 ] || fail "over the window the cursor is not cursor file 5"
page drag 2 100 300 20 -20
page moved 2 120 280
page drag2 1 120 280 10 -10
page moved2 2 130 270
same "$WORK/moved3.bmp" "$WORK/moved2.bmp" || fail "the button let go after the drag ended moved window 0 again"
# Window 0 at its new place after the backlog: its skin where only the new
# place covers, the game picture where only the old one did.
[ "$(pixel "$WORK/c_moved.bmp" 410,285)" = 204060 ] || fail "window 0 is not at its new place after the drag"
[ "$(pixel "$WORK/c_moved.bmp" 105,395)" = 204060 ] && fail "window 0 is still at its old place after the drag"
same "$WORK/typing.bmp" "$WORK/typed.bmp" && fail "Ctrl let go inside the backlog is still held after it"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "after the backlog the script did not go on"
same "$WORK/after_clear.bmp" "$WORK/typed.bmp" || fail "after op 160 something opened the backlog"
finish
