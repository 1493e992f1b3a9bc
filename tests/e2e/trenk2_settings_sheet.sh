# TRENK2's settings sheet on its "settings" game, driven by control id, over
# CD track 3 and an effect looping from the start. The popup menu's
# Properties (its key P, command 32775) opens the sheet: the music switch
# (1038) cleared and OK close the CD at once. Op 230 opens it again: the
# music switch set, the music slider (1039) at its right end, the effect
# slider (1037) from 128 down to 32, the speed slider (1040) at 3, the
# option page's check box (2001) set and OK play the CD again. The playing
# effect keeps its level over the effect slider's move. The setup file
# keeps music on, volume 255, effect volume 32 and text speed 0; the save
# file's header holds the check box's option value 1 and the script stores
# its variable (1) in the persistent variable record.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

game="$WORK/game"
"$GAME_WRITER" settings "$game" || fail "the game writer failed"
track3=900
mkdir -p "$game/CDDA"
tone "$game/CDDA/TRACK03.OGG" 8 $track3
effect=1500
mkdir -p "$game/SE"
sox -n -r 22050 -c 2 -b 16 "$game/SE/SE01.WAV" synth 1 sine $effect vol 0.5 || fail "no looping effect"
sox -n -r 22050 -c 2 -b 16 "$game/SE/SE02.WAV" synth 1 sine 2100 vol 0.5 || fail "no second effect"
cat >"$WORK/input" <<'LINES'
400 rclick 100 100
500 key p
600 control click 1038
700 control click 1
3300 control click 1038
3400 control pos 1039 256
3450 control pos 1037 32
3500 control pos 1040 3
3600 control tab 1
3700 control click 2001
3800 control click 1
LINES
record "the settings game to its end" 60000 "$game" --input "$WORK/input"
heard 0.1 0.45 $track3 || fail "CD track 3 is not heard before the sheet"
quiet 0.85 2.9 $track3 || fail "CD track 3 is heard with the music switched off"
heard 4.0 4.5 $track3 || fail "CD track 3 is not heard again with the music switched on"
heard 0.1 0.45 $effect || fail "the looping effect is not heard"
# The slider leaves a playing effect alone: the same level before its move,
# while the sheet is still open after it, and after OK.
before="$(level 3.05 3.4 $effect)" during="$(level 3.5 3.75 $effect)" after="$(level 4.0 4.5 $effect)"
for l in "$during" "$after"; do
  awk -v a="$before" -v b="$l" 'BEGIN { exit !(a > 0.05 && b > a * 0.95 && b < a * 1.05) }' ||
    fail "the playing effect's level went from $before to $l over the effect slider's move"
done
setup="$(tr -d '\r' <"$game/TRENK2.SUF" | sed -n 's/^UserSetup=//p')"
IFS=, read -r _ _ _ music _ effects volume speed _ <<<"$setup"
[ "$music" = 1 ] && [ "$volume" = 255 ] && [ "$effects" = 32 ] && [ "$speed" = 0 ] ||
  fail "the setup file's UserSetup: $setup"
sav="$game/TRENK2.SAV"
[ -f "$sav" ] || fail "no save file"
[ "$(u32 "$sav" 8)" = 1 ] || fail "the check box's option value is $(u32 "$sav" 8), not 1"
vars="$(u32 "$sav" $((3344 + 64 * 31)))"
[ "$(u32 "$sav" $((vars + 4)))" = 1 ] || fail "the script stored $(u32 "$sav" $((vars + 4))), not the check box's 1"
finish
