# MASTOV's options screen through op 230 on the fixture's art. The first
# opening changes the text speed, character 1's voice, the voice volume,
# the voices switch, the music volume, both scenario switches, quick save
# without a question, the skip kind, the automatic-reading speed and the
# effect speed, then presses OK and lets go off the button: the script sees
# variables 22, 21 and 19 (APPLIED). Over the second a looping effect
# plays: the effect slider moved to 0 silences it at once, the right
# button's cancel brings it back as it was heard before (CANCELLED). The
# third goes back to the title, whose yes runs "TITLE" (TITLED); its end
# asks to quit, yes. "MASTOV.SUF" and "MASTOV.SAV"'s header hold the
# applied settings.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
game="$WORK/game"
"$GAME_WRITER" options "$game" || fail "the game writer failed"
loop=3000
tone "$game/SE/LOOP.OGG" 0.5 $loop
for n in APPLIED NOTAPPLIED CANCELLED TITLED NOTREACHED; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
# Items at x 10 + 50 (i mod 6), y 10 + 30 (i / 6), 40 x 24; the sliders'
# tracks at (56, 356), (56, 296), (360, 112), (360, 168), (360, 224), 232
# wide; the question's yes at 200-300 x 255-285.
click() {  # click TIME X Y
  printf '%s down left %s %s\n%s up left %s %s\n' "$1" "$2" "$3" "$(($1 + 50))" "$2" "$3"
}
{
  click 1500 114 304   # text speed 58 x 128 / 232 = 32
  click 1600 30 112    # character 1's voice off
  click 1700 360 232   # voice volume 0
  click 1800 280 82    # voices off
  click 1900 476 120   # music volume 116 x 255 / 232 = 127
  click 2300 130 82    # switch A on
  click 2500 180 172   # switch B on
  click 2700 80 172    # quick save and load without a question
  click 2900 230 52    # skip all text
  click 3100 288 364   # automatic-reading speed 25
  click 3300 80 52     # effect speed 100
  printf '3700 down left 180 22\n3750 move 400 400\n3800 up left 400 400\n'
  click 4500 360 176   # effect volume 0, then cancel
  printf '5200 down right 400 400\n5250 up right 400 400\n'
  click 6000 80 22     # back to the title
  click 6500 250 270   # yes
  click 8000 250 270   # yes to the end's question
} >"$WORK/input.txt"
timeout 120 "$PROG" --headless --input "$WORK/input.txt" --audio-out "$OUT" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the run"
heard 4.0 4.4 $loop || fail "the looping effect is not heard before the slider moves"
quiet 4.7 5.1 $loop || fail "the effect slider at 0 does not silence the effect at once"
heard 5.4 5.9 $loop || fail "cancel does not bring the effect's volume back"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "APPLIED CANCELLED TITLED " ] ||
  fail "programs run: $(cat "$game/log.txt" 2>/dev/null)"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
# Full screen, voices, effects, music, the three volumes, the text speed, text shown.
setup="$(tr -d '\r' <"$game/MASTOV.SUF" | grep '^UserSetup=')"
[ "$setup" = "UserSetup=0,0,1,1,0,128,127,96,1" ] || fail "setup: $setup"
header="$(od -An -tu1 -j2888 -N6 "$game/MASTOV.SAV" | tr -s ' ' | sed 's/^ //;s/ $//')"
[ "$header" = "1 100 1 0 1 1" ] || fail "header bytes 2888-2893: $header"
voices="$(od -An -tu1 -j3088 -N5 "$game/MASTOV.SAV" | tr -s ' ' | sed 's/^ //;s/ $//')"
[ "$voices" = "1 3 3 3 3" ] || fail "voice bytes 3088-3092: $voices"
finish
