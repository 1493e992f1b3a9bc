# MASTOV's sound commands through the program, the rows that hang on the
# player's input and on the state the commands leave: one run of the
# fixture game "sounds2" with --audio-out and an input script, each source
# a tone of its own (see band_lib.sh). With Ctrl held, op 117 with n = 5
# neither plays nor waits (once Ctrl is up it does both); op 112 with mode 1
# loads the music without playing it and op 113 plays it; op 114 while
# skipping stops the music at once (not skipping it fades); op 124 answers
# 0 for streamed music and the CD's position for the CD, each answer played
# as "YES" or "NO" by the script; op 159 clamps its percentage and the
# voice, music and effects are heard at the new level at once; op 180 with
# the rate the output has does nothing, with the other one the looping
# effects and the music stop and play again; op 123 with n = -3 stops
# nothing, and op 159 on the streamed music is heard too. (Op 190 needs the saved state of a load, which no load through
# the program leaves yet: its row stays with the program's unit tests.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" sounds2 "$game" || fail "the game writer failed"
# Up to five sources at once: each at half the usual amplitude, so that the
# mix never clips.
TONE_VOL=0.25 HEARD=0.02 QUIET=0.008
music=300 loopa=700 cd=1200 loopb=1700 yes=2200 voice=2600 mark=3000 no=4000 skip=5000 loopc=6000
tone "$game/SE/SKIP.OGG" 0.3 $skip
tone "$game/SE/MARK.OGG" 0.2 $mark
tone "$game/SE/YES.OGG" 0.15 $yes
tone "$game/SE/NO.OGG" 0.15 $no
tone "$game/SE/LOOPA.OGG" 0.3 $loopa
tone "$game/SE/LOOPB.OGG" 0.3 $loopb
tone "$game/SE/LOOPC.OGG" 0.3 $loopc
tone "$game/VOICE/VLONG.OGG" 1.6 $voice
tone "$game/WMSC/BGM01.OGG" 1 $music
mkdir -p "$game/CDDA"
tone "$game/CDDA/TRACK02.OGG" 6 $cd
{
  echo "100 keydown control"
  echo "600 keyup control"
  # The menu's skip command (the skip mode on), in the wait before op 114.
  echo "1600 command 32802"
} >"$WORK/input.txt"

"$PROG" --headless --max-ms 9000 --input "$WORK/input.txt" --audio-out "$OUT" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the sound run"
expect_quiet "$WORK/err.txt"

# Op 117, n = 5, at 300 ms with Ctrl held: "SKIP" is not heard and "MARK"
# follows at once; at about 7.2 s, Ctrl up, "SKIP" plays and "MARK" comes
# when it is over.
quiet 0.2 1.2 $skip || fail "the effect waited for is heard while skipping"
mark_on=$(onset 0.2 0.8 $mark)
within "$mark_on" 0.28 0.36 || fail "the effect after the skipped one is heard from $mark_on s, not from 0.3 s"
skip_on=$(onset 6.9 7.8 $skip)
mark_on=$(onset "$skip_on" 8 $mark)
within "$skip_on" 7.1 7.4 && within "$(plus "$mark_on" -"$skip_on")" 0.28 0.4 ||
  fail "not skipping, the effect is heard from $skip_on s and the next from $mark_on s"

# Op 112 mode 1 at 800 ms, op 113 at 1300 ms.
quiet 0.85 1.25 $music || fail "the music loaded only is heard"
music_on=$(onset 1.0 1.8 $music)
within "$music_on" 1.28 1.4 || fail "the music is heard from $music_on s, not from 1.3 s"
heard 1.45 1.75 $music || fail "the music played by op 113 is not heard"
# Op 114 over 2 s at about 1820 ms while skipping: stopped at once.
quiet 1.86 2.1 $music || fail "the music is still heard after op 114 while skipping"
# Not skipping, op 114 over 400 ms at about 7.96 s: still heard 100 ms
# later, lower, and over by 8.4 s.
before=$(level 7.75 7.9 $music)
awk -v a="$before" -v b="$(level 8.04 8.14 $music)" 'BEGIN { exit !(b > a * 0.4 && b < a * 0.9) }' ||
  fail "op 114 without skipping does not fade the music"
quiet 8.42 8.52 $music || fail "the music is heard after its fade"

# Op 124: streamed music at about 2440 ms (0), the CD 500 ms after it
# started (400-650 ms): "YES" each time, "NO" never.
yes_on=$(onset 2.3 2.8 $yes)
within "$yes_on" 2.4 2.5 || fail "op 124 with streamed music: \"YES\" heard from $yes_on s"
yes_on=$(onset 2.8 3.3 $yes)
within "$yes_on" 2.92 3.02 || fail "op 124 with the CD: \"YES\" heard from $yes_on s"
quiet 0 8.5 $no || fail "op 124 answered wrongly (\"NO\" heard)"
heard 2.55 2.85 $cd || fail "the CD is not heard"

# Op 159 at about 3.36 s (50), 3.78 s (250: 100), 4.2 s (-10: 0): the CD
# line follows the percentage in proportion, the voice and the effect
# through the volume table.
for band in $cd $voice $loopa; do
  full=$(level 3.05 3.3 $band)
  half=$(level 3.45 3.7 $band)
  back=$(level 3.88 4.13 $band)
  awk -v f="$full" -v h="$half" -v b="$back" -v cd="$([ $band = $cd ] && echo 1)" 'BEGIN {
    exit !(f > 0.02 && (cd ? h > f * 0.4 && h < f * 0.6 : h < f * 0.6) && b > f * 0.9 && b < f * 1.1) }' ||
    fail "op 159 at $band Hz: levels $full, $half at 50 %, $back at 250 %"
  quiet 4.25 4.45 $band || fail "op 159 with -10 leaves $band Hz heard"
done

# Op 180 with the output's rate at about 4.96 s: no gap; with the other at
# about 5.36 s: silent through the second pause, then all play again.
for band in $music $loopa $loopb; do
  for t in 4.65 4.75 4.85 4.95 5.05 5.15 5.25 5.35 5.45; do
    heard "$t" "$(plus "$t" 0.1)" $band || fail "op 180 with the same rate: $band Hz not heard from $t s"
  done
  quiet 5.72 5.9 $band || fail "op 180 with the other rate: $band Hz heard while the output restarts"
  heard 6.05 6.45 $band || fail "op 180 with the other rate: $band Hz not heard again"
done

# Op 123 with n = -3 at about 6.8 s: channels 29 and 3 play on. Op 159 puts
# the streamed music at 50 % from then to about 7.2 s.
heard 6.85 7.15 $loopc || fail "op 123 with n = -3 stopped channel 29"
heard 6.85 7.15 $loopa || fail "op 123 with n = -3 stopped channel 3"
full=$(level 6.05 6.45 $music) half=$(level 6.88 7.15 $music) back=$(level 7.3 7.45 $music)
awk -v f="$full" -v h="$half" -v b="$back" 'BEGIN { exit !(h > f * 0.1 && h < f * 0.6 && b > f * 0.9 && b < f * 1.1) }' ||
  fail "op 159 on the streamed music: levels $full, $half at 50 %, $back at 100 %"
finish
