# A fixture game whose START plays the movie CLIP (made here by ffmpeg, three
# seconds of picture and tone), starts the companion STEP1, plays the missing
# movie MISSING, starts STEP2 and ends. The movie holds the script until it
# completes or a click on the game screen ends it; the missing one shows its
# two messages and the script goes on.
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

# Held until the movie completes: not yet at 2 s, done by 6 s.
"$PROG" --headless --max-ms 2000 "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the movie run cut at 2 s"
[ "$(steps)" = "" ] || fail "the script went on during the movie"
"$PROG" --headless --max-ms 6000 --audio-out "$WORK/out.wav" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the movie run"
[ "$(steps)" = "step1 step2 " ] || fail "after the movie the steps were: $(cat "$game/log.txt" 2>/dev/null)"
missing="$(printf 'ムービーの初期化に失敗しました。')"
grep -qF "$missing" "$WORK/err2.txt" || fail "no initialisation message: $(cat "$WORK/err2.txt")"
grep -qF 'MISSING.AVI の再生に失敗しました。' "$WORK/err2.txt" || fail "no playing message: $(cat "$WORK/err2.txt")"
peak=$(sox "$WORK/out.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' || fail "the movie's tone is not in the mix (peak $peak)"

# The screenshot of a run that --max-ms ends during the movie shows the
# movie's picture (its colour bars), not the black screen under it.
"$PROG" --headless --max-ms 1500 --screenshot "$WORK/during.bmp" "$game" 2>"$WORK/err4.txt"
expect_status 0 $? "the movie run cut at 1.5 s"
mean=$(convert "$WORK/during.bmp" -format '%[fx:mean]' info: 2>/dev/null || echo 0)
awk -v m="$mean" 'BEGIN { exit !(m > 0.2) }' || fail "the screenshot during the movie is dark (mean $mean)"
[ "$(steps)" = "" ] || fail "the script went on during the movie"

# A click on the game screen ends the movie at once.
printf '500 click 320 240\n' >"$WORK/input.txt"
"$PROG" --headless --max-ms 2000 --input "$WORK/input.txt" "$game" 2>"$WORK/err3.txt"
expect_status 0 $? "the clicked movie run"
[ "$(steps)" = "step1 step2 " ] || fail "after the click the steps were: $(cat "$game/log.txt" 2>/dev/null)"

finish
