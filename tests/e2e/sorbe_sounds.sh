# SORBE's sound commands through the program, one run of the fixture game
# "sounds" with --audio-out; each source has a tone of its own, so the level
# in its frequency band over a slice of the recorded output tells what was
# heard when: op 112's "TITLE.mid" is streamed from "TITLE.OGG" and loops
# past its 1 s end, then op 114 fades it out; op 145 plays "M07.WAV" once;
# op 117 loops "LOOP" (64) without a wait, plays "ONCE" (31) and waits for
# its end, where "MARK" begins; op 119 waits for the voice's end likewise.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" sounds "$game" || fail "the game writer failed"
# wave FILE SECONDS HERTZ: the tone as a 16-bit wave file.
wave() { sox -n -r 22050 -c 2 -b 16 "$1" synth "$2" sine "$3" vol 0.5 || fail "no wave $1"; }
music=300 numbered=900 voice=600 loop=3000 once=2000 mark=1400
tone "$game/QVMSC/TITLE.OGG" 1 $music
wave "$game/QVMSC/M07.WAV" 0.5 $numbered
wave "$game/QVSE/LOOP.WAV" 0.3 $loop
wave "$game/QVSE/ONCE.WAV" 0.3 $once
wave "$game/QVSE/MARK.WAV" 0.2 $mark
wave "$game/VOICE/V001.WAV" 0.4 $voice

record "the sound run" 8000 "$game"

heard 0.1 0.9 $music || fail "the title music is not heard"
heard 1.1 1.4 $music || fail "the title music is not heard past its end"
awk -v a="$(level 1.35 1.5 $music)" -v b="$(level 1.7 1.85 $music)" 'BEGIN { exit !(b < a * 0.8) }' ||
  fail "the title music does not fade out"
quiet 2.0 2.1 $music || fail "the title music is heard after its fade"
numbered_on=$(onset 1.9 2.6 $numbered)
within "$numbered_on" 1.95 2.3 || fail "M07.WAV is heard from $numbered_on s, not from about 2.1 s"
heard "$(plus "$numbered_on" 0.05)" "$(plus "$numbered_on" 0.45)" $numbered || fail "M07.WAV is not heard"
quiet "$(plus "$numbered_on" 0.6)" "$(plus "$numbered_on" 0.9)" $numbered || fail "M07.WAV is heard after its end"
loop_on=$(onset 2.9 3.6 $loop)
heard "$(plus "$loop_on" 0.35)" "$(plus "$loop_on" 0.55)" $loop || fail "the looping effect is not heard past its end"
once_on=$(onset 3.4 4.4 $once)
mark_on=$(onset "$once_on" 5 $mark)
awk -v o="$once_on" -v m="$mark_on" 'BEGIN { exit !(m - o > 0.28 && m - o < 0.4) }' ||
  fail "the waited effect is heard from $once_on s and its wait ends at $mark_on s"
quiet "$(plus "$once_on" 0.02)" "$(plus "$once_on" 0.25)" $loop || fail "the looping effect is heard after its stop"
voice_on=$(onset "$(plus "$mark_on" 0.2)" 6.5 $voice)
mark2_on=$(onset "$voice_on" 7 $mark)
awk -v v="$voice_on" -v m="$mark2_on" 'BEGIN { exit !(v < 6 && m - v > 0.38 && m - v < 0.5) }' ||
  fail "the voice is heard from $voice_on s and its wait ends at $mark2_on s"
finish
