# The program starts headless, runs its idle loop on virtual time, and ends
# as if the quit were confirmed; the setup file and the screenshot are written.
# (Closing the window is quit_flow.sh.)
source "$(dirname "$0")/lib.sh"
make_game "$WORK/game"
"$PROG" --headless --max-ms 3000 --screenshot "$WORK/shot.bmp" "$WORK/game" 2>"$WORK/err.txt"
expect_status 0 $? "a plain run"
grep -q $'UserSetup=0,1,1,1,128,128,128,3,1\r' "$WORK/game/KOLVEN.SUF" || fail "UserSetup not written back"
grep -q $'WndPos=190,134\r' "$WORK/game/KOLVEN.SUF" || fail "WndPos not written"
head -c 6 "$WORK/game/KOLVEN.SUF" | grep -q '\[Start' || fail "the existing section was not kept first"
size=$(stat -c %s "$WORK/shot.bmp" 2>/dev/null || echo 0)
[ "$size" = 921654 ] || fail "screenshot is $size bytes, wanted a 640x480 24-bit BMP"

# --window is written back as window mode.
printf '[GameInfo]\r\nUserSetup=1,1,1,1,128,128,128,3,1\r\n' >"$WORK/game/KOLVEN.SUF"
"$PROG" --headless --window --max-ms 100 "$WORK/game" 2>>"$WORK/err.txt"
expect_status 0 $? "--window"
grep -q $'UserSetup=0,' "$WORK/game/KOLVEN.SUF" || fail "--window did not give window mode"

# No MIDI question on the headless default; a scripted No to a box is logged.
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"

# Without the image archive the program stops at start with its message.
make_game "$WORK/noggd"
rmdir "$WORK/noggd/GGD"
"$PROG" --headless --max-ms 100 "$WORK/noggd" 2>"$WORK/err2.txt"
expect_status 1 $? "no image archive"
grep -q '連結ファイル GGD が使用できません。' "$WORK/err2.txt" || fail "no GGD message: $(cat "$WORK/err2.txt")"
finish
