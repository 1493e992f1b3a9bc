# SORBE's text popup on its "text" game: ops 33, 32 and 41 open text window
# 0 with its skin; op 43 types a red name, a red character and a number,
# then waits for a click. The screens at the click wait, at the full page
# and after the text equal the checker's, drawn from the same characters,
# places and colours; at the wait the cursor is cursor file 0 and the wait
# icon's frames go on one after the other; a click goes on; after the last
# click the script goes on to STEP1.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_sorbe_text"
game="$WORK/game"
"$GAME_WRITER" text "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
pixel() { convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6; }
{
  echo "900 shot $WORK/wait1.bmp"
  echo "900 cursorshot $WORK/cursor.bmp"
  for t in 1000 1034 1068 1102 1136 1170 1204 1238 1272 1306 1340; do echo "$t shot $WORK/icon$t.bmp"; done
  echo "1500 click 200 350"
  echo "1800 shot $WORK/wait2.bmp"
  echo "2000 click 200 350"
  echo "2300 shot $WORK/end.bmp"
} >"$WORK/input.txt"
timeout 300 "$PROG" --headless --max-ms 4000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the text game to its end"
[ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
out=$("$CHECK" "$WORK/wait1.bmp" 1) || fail "the screen at the click wait: $out"
[ "$(pixel "$WORK/cursor.bmp" 16,16)" = "30C050" ] || fail "the click wait does not show cursor file 0"
# The icon's frames: each shot one of them, each the same as the shot
# before or the next one, more than one seen.
prev="" seen=""
for t in 1000 1034 1068 1102 1136 1170 1204 1238 1272 1306 1340; do
  f=$("$CHECK" "$WORK/icon$t.bmp" 1 | sed -n 's/^frame //p')
  [ -n "$f" ] || { fail "the shot at $t ms is no frame of the click wait"; continue; }
  if [ -n "$prev" ] && [ "$f" != "$prev" ] && [ "$f" != $(((prev + 1) % 4)) ]; then
    fail "the icon went from frame $prev to $f"
  fi
  prev=$f
  case " $seen " in *" $f "*) ;; *) seen="$seen $f" ;; esac
done
[ "$(echo $seen | wc -w)" -ge 2 ] || fail "the wait icon does not change (frames:$seen)"
out=$("$CHECK" "$WORK/wait2.bmp" 2) || fail "the screen at the full page: $out"
out=$("$CHECK" "$WORK/end.bmp" 3) || fail "the screen after the text: $out"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "after the text the script did not go on"
finish
