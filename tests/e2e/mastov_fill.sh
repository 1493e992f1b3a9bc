# MASTOV's op 85 with music (mode 1): the screen fades to black while the
# streamed music fades out in step, on the main thread beside the window's
# slow update. Shots during the fade are the old picture's checkerboard at
# falling levels; the music's level falls over the same second and is gone
# after it; the script waits for both, so the new picture loaded after op 85
# shows only once the fade is over. A --max-ms limit inside the fade ends it
# and the program with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_mastov_shot"
game="$WORK/game"
"$GAME_WRITER" fill "$game" || fail "the game writer failed"
music=300
tone "$game/WMSC/BGM01.OGG" 4 $music
: >"$WORK/input.txt"
for t in 300 700 1000 1300 1450 1900; do echo "$t shot $WORK/s$t.bmp" >>"$WORK/input.txt"; done
timeout 120 "$PROG" --headless --input "$WORK/input.txt" --audio-out "$OUT" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the fill run"
expect_quiet "$WORK/err.txt"
"$CHECK" old "$WORK/s300.bmp" >/dev/null || fail "the old picture is not shown before op 85"
previous=256
for t in 700 1000 1300 1450; do
  a=$("$CHECK" darkened "$WORK/s$t.bmp") || fail "the shot at $t ms is no frame of the fade: $a"
  [ "${a:-256}" -lt "$previous" ] 2>/dev/null || fail "the level at $t ms ($a) is not below $previous"
  previous=${a:-256}
  echo "level at $t ms: $a"
done
"$CHECK" new "$WORK/s1900.bmp" >/dev/null || fail "the script did not go on after the fade"
heard 0.2 0.45 $music || fail "the music is not heard before op 85"
awk -v a="$(level 0.6 0.7 $music)" -v b="$(level 0.95 1.05 $music)" -v c="$(level 1.3 1.4 $music)" \
  'BEGIN { exit !(a > b * 1.2 && b > c * 1.2) }' || fail "the music does not fade out over the fade"
quiet 1.6 2.0 $music || fail "the music is heard after the fade"
# The limit inside the fade.
timeout 60 "$PROG" --headless --max-ms 1000 "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the run ended inside the fade"
expect_quiet "$WORK/err2.txt"
finish
