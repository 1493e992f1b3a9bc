# SORBE's settings sheet on its "settings" game, driven by control id: the
# menu's Properties (command 32775) opens the sheet over the title music;
# the music slider (1039) dragged to its left end silences the music at
# once, to its right end (256) brings it back at once; the option page
# (second tab) gets its slider (2002) at position 2 of 3; OK. The script then
# stores the slider's variable (66) into the persistent variable section of
# "SORBE.SAV" and ends the run with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

game="$WORK/game"
"$GAME_WRITER" settings "$game" || fail "the game writer failed"
music=300
tone "$game/QVMSC/TITLE.OGG" 1 $music
cat >"$WORK/input" <<'LINES'
500 command 32775
800 control pos 1039 0
1600 control pos 1039 256
2400 control tab 1
2500 control pos 2002 2
2600 control click 1
LINES
record "the settings game to its end" 60000 "$game" --input "$WORK/input"
heard 0.1 0.45 $music || fail "the title music is not heard before the sheet"
quiet 0.85 1.55 $music || fail "the music is heard with its slider at the left end"
heard 1.65 2.3 $music || fail "the music is not heard with its slider at the right end"
sav="$game/SORBE.SAV"
[ -f "$sav" ] || fail "no save file"
vars="$(u32 "$sav" 112)"
[ "$(u32 "$sav" $((vars + 4)))" = 66 ] || fail "the option slider wrote $(u32 "$sav" $((vars + 4))), not 66"
finish
