# MASTOV's music started with a fade-in, heard through --audio-out: op 113
# with a fade-in raises the music loaded only, and raises it anew while it
# plays; op 94 on the playing streamed music and on the playing CD leaves
# the music heard after its fade-in (each rises from silence, then stays).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" musicfades "$game" || fail "the game writer failed"
music=300 cd=1200
tone "$game/WMSC/BGM01.OGG" 10 $music
mkdir -p "$game/CDDA"
tone "$game/CDDA/TRACK02.OGG" 8 $cd
record "the music run" 7000 "$game"

# Op 112 loads only; op 113 at 300 ms rises over 600 ms and stays heard,
# also through its second play at 1200 ms, faded in while it plays.
quiet 0 0.25 $music || fail "the music loaded only is heard"
rising 0.35 0.6 0.8 $music || fail "op 113 does not fade the music in"
at=$(heard_through 1.0 2.2 $music) || fail "after op 113's fade-in the music is not heard from $at s"
# Op 94 at about 2.2 s on the playing stream: it starts again from silence,
# rises and stays heard until the CD takes over at about 3.6 s.
rising 2.3 2.5 2.7 $music || fail "op 94 does not fade the streamed music in"
at=$(heard_through 2.9 3.6 $music) || fail "after op 94's fade-in the streamed music is not heard from $at s"
# The CD from about 3.6 s, op 94 on it at about 4.3 s: from silence it
# rises and stays heard to the end at about 6.1 s.
at=$(heard_through 3.7 4.3 $cd) || fail "the CD is not heard from $at s"
rising 4.4 4.6 4.8 $cd || fail "op 94 does not fade the CD in"
at=$(heard_through 4.9 6.0 $cd) || fail "after op 94's fade-in the CD is not heard from $at s"
finish
