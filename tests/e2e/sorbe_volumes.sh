# SORBE's op 159 on the channels that play, in one run of the fixture game
# "volumes" with --audio-out: the streamed title music and the looping
# effect "LOOP" each get softer at the op that lowers their category's
# master, not at their next start (the music at 1 s, the effects at 2 s).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" volumes "$game" || fail "the game writer failed"
music=300 loop=3000
tone "$game/QVMSC/TITLE.OGG" 1 $music
sox -n -r 22050 -c 2 -b 16 "$game/QVSE/LOOP.WAV" synth 0.3 sine $loop vol 0.5 || fail "no wave LOOP.WAV"

record "the volume run" 3500 "$game"

# softer FROM1 TO1 FROM2 TO2 HERTZ: the second slice's level is under half the first's.
softer() {
  awk -v a="$(level "$1" "$2" "$5")" -v b="$(level "$3" "$4" "$5")" 'BEGIN { exit !(a > 0.05 && b < a * 0.5) }'
}
# alike FROM1 TO1 FROM2 TO2 HERTZ: the two slices' levels within 20 % of each other.
alike() {
  awk -v a="$(level "$1" "$2" "$5")" -v b="$(level "$3" "$4" "$5")" 'BEGIN { exit !(a > 0.05 && b > a * 0.8 && b < a * 1.25) }'
}
softer 0.3 0.9 1.2 1.9 $music || fail "the music is not softer after op 159: $(level 0.3 0.9 $music) then $(level 1.2 1.9 $music)"
alike 0.3 0.9 1.2 1.9 $loop || fail "the effect's level changed with the music's: $(level 0.3 0.9 $loop) then $(level 1.2 1.9 $loop)"
softer 1.2 1.9 2.2 2.9 $loop || fail "the effect is not softer after op 159: $(level 1.2 1.9 $loop) then $(level 2.2 2.9 $loop)"
finish
