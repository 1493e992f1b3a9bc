# KOLVEN's demo where no window is seen at all (SDL's dummy video driver, no
# X server) and there is no sound output: the sound warning's caption and
# text are on standard error with Yes (Enter's) taken, and the run goes on
# without sound: the last frame, at --max-ms, is the title as the headless
# run shows it, the status is 0, and the setup file written back has the
# voices and effects off.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check
source "$(dirname "$0")/demo_lib.sh"
fresh() {  # fresh FOLDER: a copy of the demo with the setup file's default settings
  cp -r "$DEMO" "$1"
  rm -f "$1/KOLVEN.SAV"
  sed -i '/^UserSetup=/d' "$1/KOLVEN.SUF"
}
fresh "$WORK/reference"
"$PROG" --headless --max-ms 3000 --screenshot "$WORK/headless-title.bmp" "$WORK/reference" 2>/dev/null ||
  fail "the headless run stopped"

fresh "$WORK/game"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver \
  "$PROG" --window --max-ms 3000 --screenshot "$WORK/title.bmp" "$WORK/game" 2>"$WORK/run.err"
status=$?
[ "$status" = 0 ] || fail "exit status $status: $(head -5 "$WORK/run.err")"
warning='[警告] この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = 1:'
grep -qF "$warning" "$WORK/run.err" || fail "the sound warning is not on standard error: $(head -5 "$WORK/run.err")"
grep -q 'Yes taken' "$WORK/run.err" || fail "the warning's Yes was not taken: $(head -5 "$WORK/run.err")"
cmp -s <(rows "$WORK/title.bmp") <(rows "$WORK/headless-title.bmp") || fail "the run did not go on to the title"
setup=$(tr -d '\r' <"$WORK/game/KOLVEN.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$setup" | cut -d, -f2,3)" = 0,0 ] || fail "the voices and effects are not off (UserSetup=$setup)"
finish
