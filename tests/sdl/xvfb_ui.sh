# The helpers of the Xvfb tests that use an engine modal over the game with
# xdotool. The check program writes WORK/ready_I (the window's id, the
# picture's origin and scale, then "ID X Y" per control) once the modal of
# stage I is up, and WORK/result_I ("KEY VALUE" lines) once it has ended.
pixel() {  # pixel IMAGE X Y -> RRGGBB
  convert "$1" -format "%[hex:u.p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}
declare -A cx cy
wait_stage() {  # wait_stage I: reads the window and the controls' places
  local i=$1
  for _ in $(seq 1 300); do [ -s "$WORK/ready_$i" ] && break; sleep 0.1; done
  [ -s "$WORK/ready_$i" ] || { fail "stage $i: the modal did not come up"; return 1; }
  sleep 0.3
  { read -r xid ox oy scale; while read -r id x y; do cx[$id]=$x; cy[$id]=$y; done; } <"$WORK/ready_$i"
  xdotool windowfocus --sync "$xid" 2>/dev/null || xdotool windowfocus "$xid" 2>/dev/null
  sleep 0.2
}
at() {  # at ID: the control's middle on the screen
  echo "$((ox + cx[$1] * scale / 100)) $((oy + cy[$1] * scale / 100))"
}
click() {  # click ID [DX]: a left click on the control (DX pixels right of its middle)
  read -r sx sy <<<"$(at "$1")"
  xdotool mousemove $((sx + ${2:-0})) "$sy"
  sleep 0.1
  xdotool click 1
  sleep 0.3
}
result() {  # result I KEY -> value
  for _ in $(seq 1 150); do [ -s "$WORK/result_$1" ] && break; sleep 0.1; done
  awk -v k="$2" '$1 == k { print $2 }' "$WORK/result_$1"
}
