# MASTOV's options screen by the keyboard and over a running skip, through
# op 230 on the fixture's art ("optionskip": the screen, a second, the
# screen again, a message wait, PASSED). First opening: skip all text
# chosen; with the cursor on the quick-save switch Tab passes switch B's
# chosen item and lands on the music switch, Enter mutes the music, which
# draws the music slider disabled and leaves it unselectable; Shift+Tab
# passes switch B's item back to the quick-save switch, Enter turns it on;
# Home, End, Left, Page Up and Right on the effect slider give
# 0, 255, 247, 183, 191; OK. A message skip starts (command 32802). Second
# opening: skip read text chosen and OK end the running skip, so the
# message wait waits (no PASSED); the same run with OK alone passes it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shot_lib.sh"
panel_parts=150  # op_h's parts follow op_p's in the art's colours
# Items at x 10 + 50 (i mod 6), y 10 + 30 (i / 6), 40 x 24 (OK 3 at 160,
# 10; skip all 10 and read 11 at 210 and 260, 40; quick save 31 at 60,
# 160); the music and effect sliders' tracks at (360, 112) and (360, 168).
for run in change keep; do
  game="$WORK/$run"
  "$GAME_WRITER" optionskip "$game" || fail "the game writer failed"
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/PASSED"
  chmod +x "$game/PASSED"
  {
    cat <<IN
500 shot $WORK/$run-open.bmp
600 click 230 52
700 move 80 172
750 key tab
800 key return
900 shot $WORK/$run-muted.bmp
950 keydown shift
1000 key tab
1050 keyup shift
1100 key return
1150 click 476 120
1200 move 400 176
1250 key home
1300 key end
1350 key left
1400 key pageup
1450 key right
1600 down left 180 22
1650 up left 180 22
2500 command 32802
IN
    [ $run = change ] && printf '4000 down left 280 52\n4050 up left 280 52\n'
    printf '4300 down left 180 22\n4350 up left 180 22\n'
  } >"$WORK/$run.txt"
  timeout 120 "$PROG" --headless --max-ms 6000 --input "$WORK/$run.txt" "$game" 2>"$WORK/err.txt"
  expect_status 0 $? "the $run run"
  expect_quiet "$WORK/err.txt"
done
[ ! -e "$WORK/change/log.txt" ] || fail "changing the skip kind did not end the running skip"
[ "$(cat "$WORK/keep/log.txt" 2>/dev/null)" = "PASSED" ] || fail "the message skip did not run on through OK"
near change-open 420 120 "$(part 105)" "the music slider's fill before the mute"
near change-muted 420 120 "$(part $((panel_parts + 9)))" "the music slider disabled while the music is muted"
near change-muted 580 120 "$(part $((panel_parts + 9)))" "no knob on the disabled music slider"
# Full screen, voices, effects, music, the voice, effect and music
# volumes, the text speed, text shown: the music muted, its volume as it
# was (the click on the disabled slider did nothing), the effect volume
# from the keys.
setup="$(tr -d '\r' <"$WORK/change/MASTOV.SUF" | grep '^UserSetup=')"
[ "$setup" = "UserSetup=0,1,1,0,128,191,128,3,1" ] || fail "setup: $setup"
# Bytes 2891 (the skip kind: read text after the second opening) and 2893
# (quick save without a question, by Shift+Tab and Enter).
header="$(od -An -tu1 -j2888 -N6 "$WORK/change/MASTOV.SAV" | tr -s ' ' | sed 's/^ //;s/ $//')"
[ "$header" = "13 0 0 1 0 1" ] || fail "header bytes 2888-2893: $header"
finish
