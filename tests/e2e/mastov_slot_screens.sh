# MASTOV's load and save screens on the fixture's art, over slots 3 and 27
# saved by the script (27 the newest). Both open on page 2 with the badge on
# slot 27's tile. Load: an empty tile takes no hover and no click, Page Up
# and the wheel on page 0 go to page 5, Escape answers no in the question and yes on slot 3 runs
# "LOAD" with the saved variables. Save: a new slot 22 takes the badge at
# once with its thumbnail and is written into the save file, a used slot
# asks with the overwrite box, the right button says no, the wheel wraps,
# Escape closes and the script goes on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shot_lib.sh"
background=224466 save_background=446622
for kind in loadscreen savescreen; do
  game="$WORK/$kind"
  "$GAME_WRITER" $kind "$game" || fail "the game writer failed"
  for n in AFTER LOADED SAVED7; do
    printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
    chmod +x "$game/$n"
  done
done

# Tiles at x 12 + 312 (i div 5), y 54 + 84 (i mod 5), 300 x 80; tabs at
# x 20 + 80 p, y 10-40; yes at 200-280 x 300-330. Each page and question
# fades in over 200 ms, which input would cut short: the steps wait for it.
cat >"$WORK/load.txt" <<IN
2000 shot $WORK/l1.bmp
2100 click 55 25
2350 move 162 262
2400 click 162 262
2450 shot $WORK/l2.bmp
2460 key pageup
2650 shot $WORK/l3.bmp
2700 wheel -120
2950 wheel 120
3200 shot $WORK/l3w.bmp
3250 key pagedown
3500 click 162 346
3750 shot $WORK/l4.bmp
3800 key escape
4050 shot $WORK/l5.bmp
4100 click 162 346
4350 click 240 315
IN
timeout 120 "$PROG" --headless --max-ms 5500 --input "$WORK/load.txt" "$WORK/loadscreen" 2>"$WORK/err.txt"
expect_status 0 $? "the load run"
expect_quiet "$WORK/err.txt"
[ "$(tr '\n' ' ' <"$WORK/loadscreen/log.txt")" = "LOADED SAVED7 " ] ||
  fail "load run: $(cat "$WORK/loadscreen/log.txt")"
near l1 215 25 "$(part 9)" "page 2's tab selected"
near l1 442 230 "$(part 25)" "the badge on slot 27's tile"
near l1 130 230 $background "no badge on slot 22's tile"
near l2 162 262 $background "an empty tile hovered in the load screen"
near l2 162 142 $background "an empty tile chosen in the load screen"
near l3 455 25 "$(part 30)" "Page Up on page 0: page 5's tab selected"
near l3w 455 25 "$(part 30)" "the wheel on page 0: page 5's tab selected"
near l4 162 142 602020 "the load question's box"
near l5 162 142 $background "Escape in the question: back to the list"

cat >"$WORK/save.txt" <<IN
2000 shot $WORK/s1.bmp
2100 click 162 262
2300 shot $WORK/s2.bmp
2400 click 240 315
2700 shot $WORK/s3.bmp
2800 click 474 262
3050 shot $WORK/s4.bmp
3100 rclick 474 262
3350 wheel 120
3600 wheel -120
3850 wheel -120
4100 shot $WORK/s5.bmp
4150 key escape
IN
timeout 120 "$PROG" --headless --max-ms 5000 --input "$WORK/save.txt" "$WORK/savescreen" 2>"$WORK/err.txt"
expect_status 0 $? "the save run"
expect_quiet "$WORK/err.txt"
[ "$(tr '\n' ' ' <"$WORK/savescreen/log.txt")" = "AFTER " ] || fail "save run: $(cat "$WORK/savescreen/log.txt")"
near s1 215 25 "$(part 9)" "page 2's tab selected in the save screen"
near s1 442 230 "$(part 25)" "the save screen's badge on slot 27's tile"
near s2 162 142 206020 "the question's box for an empty slot"
near s3 130 230 "$(part 25)" "the badge moved to the new slot 22"
near s3 442 230 $save_background "slot 27's tile without its badge"
[ "$(pixel s3 60 270)" != $save_background ] || fail "slot 22's tile has no thumbnail"
near s4 162 142 202060 "the overwrite question's box"
near s5 295 25 "$(part 12)" "the wheel: page 3's tab selected"
read -r offset size tag <<<"$(od -An -tu4 -j $((3344 + 22 * 64)) -N 12 "$WORK/savescreen/MASTOV.SAV")"
[ "$size $tag" = "30234 25" ] || fail "slot 22's entry is $offset $size $tag"
finish
