# SORBE's backlog on its "backlog" game: messages typed into text window
# 0, each on a page of its own (Ａ, ＢＢ, ＣＣＣ over ＣＣ, ＤＤＤＤ), the
# last one waiting for a click; the backlog's text is red. Home released opens
# the backlog at the oldest page (Ａ, the game's first), left clicks page
# on (ＢＢ, ＣＣＣ), on the last page a click closes on release;
# the wheel opens at the newest page, Esc closes. While it is open the
# window shows the backlog's red text in place of its own; after each close
# it shows its own text again, and the click wait held meanwhile goes on
# with the next click: the last message, then STEP1.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" backlog "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho step1 >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"
{
  for t in 600 1100 1600; do echo "$t click 200 350"; done
  echo "2000 shot $WORK/text.bmp"
  echo "2100 key HOME"
  echo "2200 shot $WORK/oldest.bmp"
  echo "2300 click 200 350"
  echo "2350 click 200 350"
  echo "2400 shot $WORK/paged.bmp"
  echo "2500 click 50 50"
  echo "2600 shot $WORK/closed1.bmp"
  echo "2700 wheel 120"
  echo "2800 shot $WORK/newest.bmp"
  echo "2900 key ESC"
  echo "3000 shot $WORK/closed2.bmp"
  echo "3300 click 50 50"
} >"$WORK/input.txt"
# The red text in window 0 made white on black: its width and pixel count.
red() {
  convert "$1" -crop 300x100+100+300 +repage -fuzz 25% -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
    -format "$2" info: 2>/dev/null
}
width() { red "$1" '%@' | sed 's/x.*//'; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# Held: stopped before the last click, the script has not reached STEP1.
timeout 300 "$PROG" --headless --max-ms 3200 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the backlog game up to the last click"
[ -e "$game/log.txt" ] && fail "the script went on while its click wait was held"
timeout 300 "$PROG" --headless --max-ms 4200 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the backlog game"
[ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
[ "$(red "$WORK/text.bmp" '%[fx:mean*w*h]')" = 0 ] || fail "window 0 shows red text before the backlog"
old=$(width "$WORK/oldest.bmp") new=$(width "$WORK/newest.bmp")
[ "${old:-0}" -gt 0 ] || fail "Home released shows no backlog page"
[ "${new:-0}" -gt "${old:-0}" ] || fail "Home opened at page ${old}px wide, the wheel at ${new}px: not the oldest and the newest"
same "$WORK/text.bmp" "$WORK/oldest.bmp" && fail "the open backlog looks like window 0's own text"
same "$WORK/paged.bmp" "$WORK/newest.bmp" || fail "two left clicks did not page on to the newest page"
same "$WORK/closed1.bmp" "$WORK/text.bmp" || fail "a click on the last page did not close the backlog"
same "$WORK/closed2.bmp" "$WORK/text.bmp" || fail "Esc did not close the backlog"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "after the backlog the script did not go on"
finish
