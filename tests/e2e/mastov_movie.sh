# MASTOV's cursor file and movies through the program. The fixture game
# "movie" loads cursor file 32 from "DATA" into slot 0 (op 128) and shows it
# (op 129), waits 1 s and plays CLIP (op 243; made here by ffmpeg, three
# seconds of picture and tone), starts STEP1, waits 1 s, plays CLIP again,
# starts STEP2 and ends.
# Run 1: the cursor is on the window before the movie and not during it;
# the picture reaches the screen and the tone the sound of the run; the
# completion (0x713) ends op 243's wait (STEP1 runs); a click stops the
# second movie and ends its wait, and the program ends by itself. Run 2: closing the program during the movie stops and
# releases it (ASan) with no question asked.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" movie "$game" || fail "the game writer failed"
ffmpeg -v error -y -f lavfi -i "testsrc=size=640x480:rate=25:duration=3" -f lavfi -i "sine=frequency=440:duration=3" \
  -c:v mpeg4 -q:v 4 -c:a pcm_s16le -ar 22050 -ac 2 "$game/CLIP.AVI" || fail "ffmpeg made no movie"
for n in 1 2; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/step$n"
  chmod +x "$game/step$n"
done
steps() { cat "$game/log.txt" 2>/dev/null | tr '\n' ' '; rm -f "$game/log.txt"; }
cursor_is_ours() {  # the cursor shot's middle is the cursor file's colour
  [ -f "$1" ] && [ "$(convert "$1" -format '%[hex:p{16,16}]' info: 2>/dev/null | cut -c1-6)" = "FF2010" ]
}

cat >"$WORK/input.txt" <<EOF
500 cursorshot $WORK/cursor_before.bmp
2500 cursorshot $WORK/cursor_during.bmp
2500 shot $WORK/during.bmp
6000 click 320 240
EOF
"$PROG" --headless --max-ms 12000 --input "$WORK/input.txt" --audio-out "$WORK/out.wav" "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the movie run"
expect_quiet "$WORK/err1.txt"
[ "$(steps)" = "step1 step2 " ] || fail "the steps were not both run"
cursor_is_ours "$WORK/cursor_before.bmp" || fail "op 129 did not show cursor file 32"
cursor_is_ours "$WORK/cursor_during.bmp" && fail "the cursor stayed on during the movie"
mean=$(convert "$WORK/during.bmp" -format '%[fx:mean]' info: 2>/dev/null || echo 0)
awk -v m="$mean" 'BEGIN { exit !(m > 0.2) }' || fail "the screen during the movie is dark (mean $mean)"
peak=$(sox "$WORK/out.wav" -n trim 1.5 2 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' || fail "the movie's tone is not in the sound of the run (peak $peak)"
# The click at 6 s ended the second movie (else the run lasts past 8 s).
length=$(soxi -D "$WORK/out.wav" 2>/dev/null || echo 0)
awk -v l="$length" 'BEGIN { exit !(l > 5.5 && l < 7.5) }' || fail "the run lasted $length s, not ending after the click"

# Closed during the movie: no question, status 0, nothing reported.
printf '2000 close\n' >"$WORK/close.txt"
"$PROG" --headless --max-ms 12000 --input "$WORK/close.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the run closed during the movie"
expect_quiet "$WORK/err2.txt"
[ "$(steps)" = "" ] || fail "the script went on after the close"
finish
