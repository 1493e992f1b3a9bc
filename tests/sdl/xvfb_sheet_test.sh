# Starts its own X server, runs KOLVEN's main window on the SDL backend and
# opens its two property sheets over the running game; they are used with
# the real pointer and keyboard (xdotool). The settings sheet: the music
# switched off by a click, the speed slider moved by a key, OK by Enter. The
# save sheet over three saved slots: the first free slot is chosen, another
# one clicked, saved with Apply (the sheet stays open), closed by Cancel. The
# screenshots stay in the work folder (settings_sheet.png, save_sheet.png).
GAME_WRITER="$3"
source "$(dirname "$0")/xvfb_lib.sh" "$1" "$2" 241 290
source "$(dirname "$0")/xvfb_ui.sh"
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/install-deps.sh installs it)"; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
"$GAME_WRITER" wait "$WORK/game" || fail "the game writer failed"
mkdir -p "$WORK/instances"
export VN_INSTANCE_DIR="$WORK/instances"
printf '[GameInfo]\r\nUserSetup=0,1,1,1,128,128,128,3,1\r\n' >"$WORK/game/KOLVEN.SUF"

"$CHECK" "$WORK/game" "$WORK" 2>"$WORK/check.err" &
pid=$!

if wait_stage 0; then
  import -window root "$WORK/settings_sheet.png"
  read -r px py <<<"$(at caption)"
  [ "$(pixel "$WORK/settings_sheet.png" "$px" "$py")" = 000080 ] || fail "settings: no caption at $px,$py"
  click 1038       # the music off
  click 1040       # the speed slider takes the focus (a page step towards the click)
  xdotool key End  # and goes to its right end
  sleep 0.2
  xdotool key Return
  [ "$(result 0 result)" = 1 ] || fail "settings: Enter did not give OK: $(cat "$WORK/result_0")"
  [ "$(result 0 music)" = 0 ] || fail "settings: the music is still on"
  [ "$(result 0 effects)" = 1 ] || fail "settings: the effects went off"
  [ "$(result 0 speed)" = 0 ] || fail "settings: the text speed is $(result 0 speed), wanted 0"
fi

if wait_stage 1; then
  click 1017       # the eighth slot
  click 12321      # Apply: saves it, the sheet stays open
  sleep 0.3
  import -window root "$WORK/save_sheet.png"
  read -r px py <<<"$(at caption)"
  [ "$(pixel "$WORK/save_sheet.png" "$px" "$py")" = 000080 ] || fail "save: the sheet closed on Apply"
  click 2          # Cancel
  [ "$(result 1 result)" = 2 ] || fail "save: Cancel gave $(result 1 result)"
  [ "$(result 1 slot7)" = 1 ] || fail "save: slot 8 was not saved"
  [ "$(result 1 slot3)" = 0 ] || fail "save: the first free slot was saved too"
fi
wait $pid || fail "the check program failed: $(cat "$WORK/check.err")"
[ "$failures" -eq 0 ] || exit 1
echo ok
