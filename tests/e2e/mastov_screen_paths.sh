# MASTOV's load screen and backlog on the fixture's art, on paths the
# other runs leave: slot 3 saved over a text of three lines' worth with
# variables 21 and 19 at 5. "loadcommit": the load screen in mode 6 shows
# the title as heading and two lines of the text; yes loads the slot and
# the screens are committed, the options screen writing variables 21 and
# 19 again from the settings (0: COMMITTED). "loaddamaged": the game's
# DAMAGE cuts the end of slot 3's record off before the screen opens; the
# tile shows three lines of the text; yes shows the load message, the
# screen stays in its list view, Escape closes it and the script goes on
# (AFTER, no LOAD). "savedamaged": DAMAGE makes the save file immutable
# (chattr +i: read-only even to root; skipped where the file system or
# the user cannot); yes over the empty slot 4 shows the save message and
# no tile of the column changes, the badge staying on slot 3.
# "voicedlog": a looping effect plays under a voiced
# page; the wheel opens the backlog and the effect pauses, a click on the
# line's icon plays the voice, Escape closes the backlog and the effect
# plays on. "titleload": the title's load item opens the load screen over
# the title; Escape closes it and the title, still there, has the hover
# redrawn at the cursor, its item 0 goes on (CHOSEN); in a second run the
# load of slot 3 runs "LOAD" (LOADED) and the title, which reads the loaded
# byte after the load screen has closed, closes too. At effect speed 100
# (byte 2889 of the save file the first run wrote) the title's fades are
# immediate: the title is whole 300 ms after op 233, where at speed 0 it is
# still fading in.
# A save file a run left immutable would stop the work folder's removal.
chattr -R -i "$2" 2>/dev/null
source "$(dirname "$0")/lib.sh"
# However the run ends, no file in the work folder stays immutable.
trap 'chattr -R -i "$WORK" 2>/dev/null' EXIT
source "$(dirname "$0")/band_lib.sh"
source "$(dirname "$0")/shot_lib.sh"
white() {  # white SHOT WxH+X+Y: the count of white pixels there
  local n
  n=$(convert "$WORK/$1.bmp" -crop "$2" +repage -format %c histogram:info: | awk '/#FFFFFF/ {print $1}' | tr -d :)
  echo "${n:-0}"
}
for kind in loadcommit loaddamaged; do
  game="$WORK/$kind"
  "$GAME_WRITER" $kind "$game" || fail "the game writer failed"
  for n in AFTER COMMITTED NOTCOMMITTED; do
    printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
    chmod +x "$game/$n"
  done
done
printf '#!/bin/sh\n' >"$WORK/loadcommit/DAMAGE"
cat >"$WORK/loaddamaged/DAMAGE" <<'SH'
#!/bin/sh
# The last 100 bytes of slot 3's record (the file's last) cut off.
set -- $(od -An -tu4 -j $((3344 + 3 * 64)) -N 8 MASTOV.SAV)
truncate -s $(($1 + $2 - 100)) MASTOV.SAV
SH
chmod +x "$WORK/loadcommit/DAMAGE" "$WORK/loaddamaged/DAMAGE"

# Slot 3's tile on page 0 at (12, 306): its lines from (126, 331) in steps
# of 18, 14 high; the question's yes at 200-280 x 300-330.
for kind in loadcommit loaddamaged; do
  cat >"$WORK/$kind.txt" <<IN
2500 shot $WORK/$kind-list.bmp
2600 click 162 346
2900 click 240 315
3400 shot $WORK/$kind-after.bmp
3500 key escape
IN
  timeout 120 "$PROG" --headless --max-ms 4500 --input "$WORK/$kind.txt" "$WORK/$kind" 2>"$WORK/$kind-err.txt"
  expect_status 0 $? "the $kind run"
done
expect_quiet "$WORK/loadcommit-err.txt"
[ "$(tr '\n' ' ' <"$WORK/loadcommit/log.txt")" = "COMMITTED " ] ||
  fail "the load did not commit the options screen: $(cat "$WORK/loadcommit/log.txt")"
[ "$(tr '\n' ' ' <"$WORK/loaddamaged/log.txt")" = "AFTER " ] ||
  fail "the damaged load: $(cat "$WORK/loaddamaged/log.txt")"
[ "$(cat "$WORK/loaddamaged-err.txt")" = "[テスト-loaddamaged] セーブデータの読み込みに失敗しました。" ] ||
  fail "the damaged load's message: $(cat "$WORK/loaddamaged-err.txt")"
# The list view after the failed yes: no question box, the page's tab.
[ "$(pixel loaddamaged-after 162 142)" = 224466 ] || fail "the question stays after the failed load"
[ "$(pixel loaddamaged-after 55 25)" = "$(pixel loaddamaged-list 55 25)" ] || fail "the load screen closed"
# Mode 6: "SLOT3" alone on the first line, the text's first two lines on
# the next; other modes: the text's three lines (13, 13 and 10 characters).
heading=$(white loadcommit-list 40x14+126+331) rest=$(white loadcommit-list 140x14+170+331)
[ "$heading" -gt 20 ] && [ "$rest" -eq 0 ] || fail "mode 6's heading: $heading and $rest white pixels"
[ "$(white loadcommit-list 184x14+126+349)" -gt 100 ] || fail "mode 6's second line is empty"
[ "$(white loadcommit-list 40x14+270+367)" -gt 20 ] || fail "mode 6's third line is not the text's second"
for y in 331 349 367; do
  [ "$(white loaddamaged-list 140x14+126+$y)" -gt 100 ] || fail "the default mode's line at $y is empty"
done
[ "$(white loaddamaged-list 40x14+270+367)" -eq 0 ] || fail "the default mode's third line is not the text's third"

game="$WORK/savedamaged"
"$GAME_WRITER" savedamaged "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/AFTER"
printf '#!/bin/sh\nchattr +i MASTOV.SAV\n' >"$game/DAMAGE"
chmod +x "$game/AFTER" "$game/DAMAGE"
touch "$WORK/probe" && if chattr +i "$WORK/probe" 2>/dev/null && ! (echo x >>"$WORK/probe") 2>/dev/null; then
  chattr -i "$WORK/probe"
  # Slot 4's tile at (12, 390); slot 3's badge at (128, 312).
  cat >"$WORK/savedamaged.txt" <<IN
2500 shot $WORK/savedamaged-list.bmp
2600 click 162 430
2900 click 240 315
3300 move 630 470
3400 shot $WORK/savedamaged-after.bmp
3500 key escape
IN
  timeout 120 "$PROG" --headless --max-ms 4500 --input "$WORK/savedamaged.txt" "$game" 2>"$WORK/err.txt"
  expect_status 0 $? "the read-only save run"
  chattr -i "$game/MASTOV.SAV"
  [ "$(cat "$WORK/err.txt")" = "[テスト-savedamaged] セーブに失敗しました。" ] ||
    fail "the failed save's message: $(cat "$WORK/err.txt")"
  [ "$(cat "$game/log.txt" 2>/dev/null)" = AFTER ] || fail "the save screen did not close on Escape"
  near savedamaged-list 130 314 "$(part 25)" "the badge on slot 3's tile"
  for shot in list after; do convert "$WORK/savedamaged-$shot.bmp" -crop 300x416+12+54 +repage "$WORK/column-$shot.png"; done
  changed=$(compare -metric AE "$WORK/column-list.png" "$WORK/column-after.png" null: 2>&1)
  [ "$changed" = 0 ] || fail "the failed save changed $changed pixels of the tiles"
else
  echo "note: no immutable files here, the read-only save is not run"
fi

game="$WORK/voicedlog"
"$GAME_WRITER" voicedlog "$game" || fail "the game writer failed"
loop=3000 voice=1500
tone "$game/SE/LOOP.OGG" 0.5 $loop
tone "$game/VOICE/V01.OGG" 0.6 $voice
# The page's icon at (40, 20), 64 x 72.
cat >"$WORK/voicedlog.txt" <<IN
2000 wheel 120
2500 click 70 50
3500 key escape
IN
timeout 120 "$PROG" --headless --max-ms 4500 --input "$WORK/voicedlog.txt" --audio-out "$OUT" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the backlog run"
expect_quiet "$WORK/err.txt"
heard 1.2 1.9 $loop || fail "the looping effect is not heard before the backlog"
quiet 1.2 1.9 $voice || fail "the voice is heard before the click"
quiet 2.1 3.4 $loop || fail "the looping effect plays on while the backlog is open"
heard 2.6 3.0 $voice || fail "the icon's click does not play the line's voice"
heard 3.7 4.4 $loop || fail "the looping effect does not play on after the backlog"

# Title items at x 40-200, y 200 + 50 i (item 1: load).
for run in cancel load; do
  game="$WORK/title-$run"
  "$GAME_WRITER" titleload "$game" || fail "the game writer failed"
  for n in CHOSEN LOADED; do
    printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
    chmod +x "$game/$n"
  done
done
cat >"$WORK/title-cancel.txt" <<IN
2900 shot $WORK/title-normal.bmp
3000 move 120 270
3100 shot $WORK/title-hover.bmp
3200 click 120 270
3800 shot $WORK/title-load.bmp
3900 key escape
4500 shot $WORK/title-back.bmp
4600 click 120 220
IN
cat >"$WORK/title-load.txt" <<IN
3000 move 120 270
3200 click 120 270
3800 click 162 346
4100 click 240 315
5000 shot $WORK/title-loaded.bmp
IN
for run in cancel load; do
  timeout 120 "$PROG" --headless --max-ms 6000 --input "$WORK/title-$run.txt" "$WORK/title-$run" 2>"$WORK/err.txt"
  expect_status 0 $? "the title's $run run"
  expect_quiet "$WORK/err.txt"
done
[ "$(pixel title-hover 120 270)" != "$(pixel title-normal 120 270)" ] || fail "the title's load item has no hover"
[ "$(pixel title-load 300 100)" = 224466 ] || fail "the title's load item did not open the load screen"
[ "$(pixel title-back 300 100)" = "$(pixel title-normal 300 100)" ] || fail "the title is not back after the load screen"
[ "$(pixel title-back 120 270)" = "$(pixel title-hover 120 270)" ] || fail "the title's hover is not redrawn at the cursor"
[ "$(cat "$WORK/title-cancel/log.txt" 2>/dev/null)" = CHOSEN ] || fail "the title did not go on after the load screen"
[ "$(cat "$WORK/title-load/log.txt" 2>/dev/null)" = LOADED ] || fail "the load from the title: $(cat "$WORK/title-load/log.txt")"
[ "$(pixel title-loaded 300 100)" != "$(pixel title-normal 300 100)" ] || fail "the title stays after the load"
for speed in 0 100; do
  game="$WORK/title-speed$speed"
  "$GAME_WRITER" titleload "$game" || fail "the game writer failed"
  printf '#!/bin/sh\n' >"$game/CHOSEN"
  chmod +x "$game/CHOSEN"
  "$PROG" --headless --max-ms 200 "$game" 2>"$WORK/err.txt"
  printf "$(printf '\\%03o' $speed)" | dd of="$game/MASTOV.SAV" bs=1 seek=2889 conv=notrunc status=none
  echo "300 shot $WORK/title-speed$speed.bmp" >"$WORK/speed.txt"
  timeout 120 "$PROG" --headless --max-ms 500 --input "$WORK/speed.txt" "$game" 2>"$WORK/err.txt"
  expect_status 0 $? "the title at effect speed $speed"
done
[ "$(pixel title-speed100 300 100)" = "$(pixel title-normal 300 100)" ] || fail "the title's fades at speed 100 are not immediate"
[ "$(pixel title-speed0 300 100)" != "$(pixel title-normal 300 100)" ] || fail "the title's fades at speed 0 are over at 300 ms"
finish
