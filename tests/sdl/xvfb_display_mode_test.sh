# Starts its own X server and runs KOLVEN's main window (MASTOV's with a
# fourth argument "mastov", SORBE's with "sorbe") on the SDL backend through window mode, full
# screen, window mode and full screen again (the window-mode command's
# switch); checks the window's size from outside, that a pointer in the
# letterbox bars is outside the game screen, that SORBE's child windows stay
# where they were, shown or hidden as before, and that the setup file's first
# "UserSetup" number follows the last mode at exit.
GAME_WRITER="$3"
PROGRAM="${4:-kolven}"
if [ "$PROGRAM" = mastov ]; then SETUP=MASTOV.SUF; DISPLAYS="391 440"
elif [ "$PROGRAM" = sorbe ]; then SETUP=SORBE.SUF; DISPLAYS="471 520"
else SETUP=KOLVEN.SUF; DISPLAYS="141 190"; fi
source "$(dirname "$0")/xvfb_lib.sh" "$1" "$2" $DISPLAYS
# A game whose START waits, so the program runs until it is closed.
"$GAME_WRITER" wait "$WORK/game" || fail "the game writer failed"
mkdir -p "$WORK/instances"
export VN_INSTANCE_DIR="$WORK/instances"
printf '[GameInfo]\r\nUserSetup=0,1,1,1,128,128,128,3,1\r\n' >"$WORK/game/$SETUP"

"$CHECK" "$WORK/game" "$WORK" "$PROGRAM" 2>"$WORK/check.err" &
pid=$!
for i in 0 1 2 3; do
  for _ in $(seq 1 150); do [ -s "$WORK/ready_$i" ] && break; sleep 0.1; done
  [ -s "$WORK/ready_$i" ] || { fail "stage $i did not come up"; break; }
  read -r stage xid pointer_bar pointer_centre children <"$WORK/ready_$i"
  [ "$PROGRAM" != sorbe ] || [ "$children" = children-kept ] || fail "stage $i: the child windows moved"
  size=$(xwininfo -id "$xid" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  if [ "$stage" = window ]; then
    [ "$size" = 640x480 ] || fail "stage $i: window mode is $size"
    [ "$pointer_centre" = centre-inside ] || fail "stage $i: the centre is not inside"
  else
    [ "$size" = 1280x720 ] || fail "stage $i: full screen is $size"
    [ "$pointer_bar" = bar-outside ] || fail "stage $i: a pointer in the bar counts as inside"
    [ "$pointer_centre" = centre-inside ] || fail "stage $i: the centre is not inside"
  fi
  touch "$WORK/done_$i"
done
wait $pid || fail "the check program failed: $(cat "$WORK/check.err")"
grep -q $'UserSetup=1,1,1,1,128,128,128,3,1\r' "$WORK/game/$SETUP" ||
  fail "UserSetup does not follow full screen: $(grep UserSetup "$WORK/game/$SETUP")"
[ "$failures" -eq 0 ] || exit 1
echo ok
