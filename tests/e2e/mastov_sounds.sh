# MASTOV's sound commands through the program, one run of the fixture game
# "sounds" with --audio-out; each source has a tone of its own, so the level
# in its frequency band over a slice of the recorded output tells what was
# heard when: effect "ONCE" played once (op 117, n = 37) is over after its
# 300 ms, "LOOP" (n = 69) is still heard past its end; streamed music stops
# before the CD's track 2 (op 145) is heard; the CD fades out (op 146); the
# voice plays (ops 120, 119) and its wait (op 122) ends when it does, where
# the effect "MARK" begins.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" sounds "$game" || fail "the game writer failed"
effect=3000 music=300 cd=1200 voice=600
tone "$game/SE/ONCE.OGG" 0.3 $effect
tone "$game/SE/LOOP.OGG" 0.3 $effect
tone "$game/SE/MARK.OGG" 0.2 $effect
tone "$game/WMSC/BGM01.OGG" 3 $music
tone "$game/VOICE/V001.OGG" 0.4 $voice
mkdir -p "$game/CDDA"
tone "$game/CDDA/TRACK02.OGG" 5 $cd

"$PROG" --headless --max-ms 8000 --audio-out "$WORK/out.wav" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the sound run"
expect_quiet "$WORK/err.txt"

heard 0.05 0.25 $effect || fail "the effect played once is not heard"
quiet 0.5 1.45 $effect || fail "the effect played once is heard after its end"
heard 1.55 1.75 $effect || fail "the looped effect is not heard"
heard 2.1 2.45 $effect || fail "the looped effect is not heard past its end"
heard 2.6 2.95 $music || fail "the streamed music is not heard"
cd_on=$(onset 2.5 3.5 $cd)
awk -v t="$cd_on" 'BEGIN { exit !(t > 2.9 && t < 3.3) }' || fail "the CD is heard from $cd_on s, not from about 3 s"
quiet "$cd_on" "$(awk -v t="$cd_on" 'BEGIN { print t + 0.5 }')" $music || fail "the streamed music is heard with the CD"
heard 3.2 3.65 $cd || fail "the CD track is not heard"
awk -v a="$(level 3.4 3.6 $cd)" -v b="$(level 4.0 4.15 $cd)" 'BEGIN { exit !(b < a * 0.8) }' ||
  fail "the CD does not fade out"
quiet 4.3 4.9 $cd || fail "the CD is heard after its fade"
# The voice, and "MARK" when its wait has ended: 400 ms later.
voice_on=$(onset 4.3 6.5 $voice)
mark_on=$(onset "$voice_on" 6.5 $effect)
awk -v v="$voice_on" -v m="$mark_on" 'BEGIN { exit !(v < 6 && m - v > 0.38 && m - v < 0.5) }' ||
  fail "the voice is heard from $voice_on s and the wait ends at $mark_on s"
quiet "$(awk -v t="$mark_on" 'BEGIN { print t + 0.02 }')" "$(awk -v t="$mark_on" 'BEGIN { print t + 0.15 }')" $voice ||
  fail "the voice is still heard after its wait"
finish
