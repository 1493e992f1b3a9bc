# VANTIS's window anchors move a window whatever its drag flag: text popup 1
# (240 x 60 at (20, 20)), its drag flag set or clear by op 16, anchored to
# text popup 0 (400 x 120 at (120, 330)) by op 47, stands on popup 0's
# place when op 41 opens it, when op 46 shows it and when the windows come
# back after command 2002 (the windows hidden, then shown); nothing of it is
# left at its own place, and popup 0 shows around it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shot_lib.sh"
ANCHOR=204060 ANCHORED=60A040
for drag in 1 0; do
  for how in open show command; do
    name="$how-$drag"
    game="$WORK/$name"
    "$GAME_WRITER" "anchors=$how,$drag" "$game" || { fail "the game writer failed for $name"; continue; }
    in="$WORK/$name.txt"
    if [ "$how" = command ]; then
      printf '800 command 2002\n1000 shot %s\n1200 command 2002\n1600 shot %s\n' \
        "$WORK/$name-hidden.bmp" "$WORK/$name.bmp" >"$in"
    else
      printf '1000 shot %s\n' "$WORK/$name.bmp" >"$in"
    fi
    timeout 120 "$PROG" --headless --max-ms 1800 --input "$in" "$game" 2>"$WORK/$name.err"
    expect_status 0 $? "$name"
    grep -q . "$WORK/$name.err" && fail "$name: unexpected output: $(head -5 "$WORK/$name.err")"
    [ -s "$WORK/$name.bmp" ] || { fail "$name: no shot"; continue; }
    what="drag flag $drag, placed by $how"
    if [ "$how" = command ]; then
      near "$name-hidden" 130 340 000000 "$what: the windows hidden"
    fi
    near "$name" 130 340 $ANCHORED "$what: popup 1 at its anchor's corner"
    near "$name" 358 388 $ANCHORED "$what: popup 1's far corner on popup 0"
    near "$name" 362 392 $ANCHOR "$what: popup 0 beside it"
    near "$name" 510 440 $ANCHOR "$what: popup 0's far corner"
    near "$name" 30 30 000000 "$what: nothing left at popup 1's own place"
  done
done
finish
