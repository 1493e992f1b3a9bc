# KOLVEN's streamed music stopped and started again with a fade-in, heard
# through --audio-out: op 94 over the playing music, op 113 after op 115,
# and op 94 on music loaded only while an effect loops. Each time the music
# rises from silence and stays heard after its fade-in.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" music "$game" || fail "the game writer failed"
music=300 effect=1200
mkdir -p "$game/WMSC" "$game/SE"
tone "$game/WMSC/BGM01.OGG" 10 $music
tone "$game/SE/LOOP.OGG" 2 $effect
record "the music run" 7500 "$game"

# The music from the start; op 94 at 1 s starts it again from silence over
# 600 ms, and it stays heard until op 115 at about 2.4 s.
at=$(heard_through 0.1 1.0 $music) || fail "the music is not heard from $at s"
rising 1.05 1.25 1.45 $music || fail "op 94 does not fade the playing music in"
at=$(heard_through 1.7 2.4 $music) || fail "after op 94's fade-in the music is not heard from $at s"
# Op 115 at about 2.4 s, op 113 400 ms later: quiet between, then it rises
# and stays heard until about 4.3 s.
quiet 2.55 2.75 $music || fail "op 115 does not stop the music"
rising 2.95 3.15 3.35 $music || fail "op 113 after op 115 does not fade the music in"
at=$(heard_through 3.6 4.3 $music) || fail "after op 113's fade-in the music is not heard from $at s"
# About 4.3 s: the effect loops, the music is loaded only (quiet); op 94 at
# about 4.8 s starts it with a fade-in, after which the effect goes.
at=$(heard_through 4.4 4.8 $effect) || fail "the effect is not heard from $at s"
quiet 4.4 4.8 $music || fail "the music loaded only is heard"
rising 4.95 5.15 5.35 $music || fail "op 94 beside the effect does not fade the music in"
at=$(heard_through 5.6 7.0 $music) || fail "after op 94 beside the effect the music is not heard from $at s"
quiet 5.6 7.0 $effect || fail "the effect was not freed"
finish
