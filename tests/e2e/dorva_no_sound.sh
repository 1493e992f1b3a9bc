# DORVA without a sound device (SDL's dummy video, an audio driver that is
# not there, no window seen): TRENK2's DirectSound question with its code
# line and caption on standard error, its Yes taken, and the timer game
# runs to its end with status 0 with the voices and effects off in the
# setup file written back.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" timer "$game" || fail "the game writer failed"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver \
  timeout 120 "$PROG" --window --max-ms 5000 "$game" 2>"$WORK/run.err" </dev/null
expect_status 0 $? "the run without sound"
warning='[警告] この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = '
grep -qF "$warning" "$WORK/run.err" || fail "no sound question: $(head -5 "$WORK/run.err")"
grep -q 'Yes taken' "$WORK/run.err" || fail "the question's Yes was not taken: $(head -5 "$WORK/run.err")"
setup=$(tr -d '\r' <"$game/DORVA.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$setup" | cut -d, -f2,3)" = 0,0 ] || fail "the voices and effects are not off (UserSetup=$setup)"
[ -e "$game/DORVA.SAV" ] && fail "the run left DORVA.SAV"
finish
