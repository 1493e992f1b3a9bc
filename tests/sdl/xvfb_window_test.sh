# Starts its own X server, opens the engine's SDL window in window mode and in
# full screen, and checks from outside (xprop, a screenshot of the root window)
# the title, the picture and the letterbox bars.
source "$(dirname "$0")/xvfb_lib.sh" "$1" "$2" 90 140

pixel() {  # pixel IMAGE X Y -> RRGGBB
  convert "$1" -format "%[hex:u.p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

run_mode() {  # run_mode MODE
  local mode=$1
  rm -f "$WORK/ready" "$WORK/done"
  "$CHECK" "$mode" "$WORK/ready" "$WORK/done" &
  local pid=$!
  for _ in $(seq 1 100); do [ -s "$WORK/ready" ] && break; sleep 0.1; done
  [ -s "$WORK/ready" ] || { fail "$mode: the window did not come up"; kill $pid; return; }
  sleep 0.3
  import -window root "$WORK/$mode.png"
  read -r xid cursor_report wake_report pointer_report <"$WORK/ready"
  [ "$cursor_report" = cursor-turns ] || fail "$mode: the animated cursor did not turn"
  [ "$wake_report" = post-wakes ] || fail "$mode: a message posted by another thread did not end the wait"
  if [ "$mode" = window ]; then
    title=$(xprop -id "$xid" _NET_WM_NAME 2>/dev/null)
    echo "$title" | grep -q 'テスト窓' || fail "title: $title"
    # Client area at (100, 50): the four quadrants, 1:1.
    [ "$(pixel "$WORK/$mode.png" 110 60)" = FF0000 ] || fail "window: top left is $(pixel "$WORK/$mode.png" 110 60)"
    [ "$(pixel "$WORK/$mode.png" 730 60)" = 00FF00 ] || fail "window: top right"
    [ "$(pixel "$WORK/$mode.png" 110 520)" = 0000FF ] || fail "window: bottom left"
    [ "$(pixel "$WORK/$mode.png" 730 520)" = FFFFFF ] || fail "window: bottom right"
    [ "$(pixel "$WORK/$mode.png" 95 45)" = 000000 ] || fail "window: outside the client area"
  else
    # 1280x720 desktop: the picture is 960x720 at x 160, bars of 160 on each side.
    [ "$(pixel "$WORK/$mode.png" 80 360)" = 000000 ] || fail "full: left bar is $(pixel "$WORK/$mode.png" 80 360)"
    [ "$(pixel "$WORK/$mode.png" 1200 360)" = 000000 ] || fail "full: right bar"
    [ "$(pixel "$WORK/$mode.png" 170 10)" = FF0000 ] || fail "full: top left is $(pixel "$WORK/$mode.png" 170 10)"
    [ "$(pixel "$WORK/$mode.png" 1110 710)" = FFFFFF ] || fail "full: bottom right"
    echo "$pointer_report" | grep -q 'bar-outside centre-inside 320,240' || fail "full: pointer report '$pointer_report'"
  fi
  touch "$WORK/done"
  wait $pid || fail "$mode: the check program failed"
}

run_mode window
run_mode full
[ "$failures" -eq 0 ] || exit 1
echo ok
