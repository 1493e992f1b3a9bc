# MASTOV's backlog screen through the program: the message game with the
# backlog allowed; at its click wait the wheel opens the backlog over the
# fixture's art. The log's one page is on the first line in white, with
# no scroll bar; Down at the newest page closes the screen, the window
# comes back and a click lets the script go on.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" backlog "$game" || fail "the game writer failed"
for step in step1 step2; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$step"
  chmod +x "$game/$step"
done
pixel() { convert "$WORK/$1.bmp" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6; }
near() {  # near RRGGBB RRGGBB: within 2 in each colour
  local i d
  for i in 0 2 4; do
    d=$((16#${1:i:2} - 16#${2:i:2}))
    [ $d -le 2 ] && [ $d -ge -2 ] || return 1
  done
}
cat >"$WORK/input.txt" <<IN
2500 shot $WORK/before.bmp
2600 wheel 120
2900 shot $WORK/open.bmp
3000 key down
3400 shot $WORK/closed.bmp
3500 click 320 400
IN
timeout 120 "$PROG" --headless --max-ms 4500 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the backlog run"
expect_quiet "$WORK/err.txt"
near "$(pixel before 300 300)" 183848 && fail "the panel shows before the wheel"
near "$(pixel open 300 300)" 183848 || fail "the wheel did not open the backlog: $(pixel open 300 300)"
# One page: no buttons and no knob on the panel (drawn through its alpha
# of 255, so within a step of its colour).
for at in "618 14" "618 200" "618 394"; do
  near "$(pixel open $at)" 183848 || fail "a scroll bar is drawn with one page at ($at): $(pixel open $at)"
done
white=$(convert "$WORK/open.bmp" -crop 110x18+112+14 +repage -format %c histogram:info: | awk '/#FFFFFF/ {print $1}' | tr -d :)
[ "${white:-0}" -gt 50 ] || fail "no page text on the first line (${white:-0} white pixels)"
near "$(pixel closed 300 300)" 183848 && fail "Down at the newest page did not close the backlog"
[ "$(head -n 1 "$game/log.txt" 2>/dev/null)" = "step1" ] || fail "the script did not go on after the backlog"
finish
