# DORVA's settings sheet on its "settings" game: op 230 opens the system
# page and the option page; OK with the controls as they start stores the
# slider's 50, leaves the radios' variable at its 77 (no radio checked) and
# the check box's 0, shows no message (the game has no "SETEST") and leaves
# no "DORVA.SAV" behind: the option pages keep no values of their own.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" settings "$game" || fail "the game writer failed"
programs "$game" S0 S25 S50 S75 S100 SX R0 R1 R77 RX C0 C1 CX
printf '1200 control click 1\n' >"$WORK/input"
timeout 120 "$PROG" --headless --max-ms 30000 --input "$WORK/input" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the settings game"
expect_quiet "$WORK/err.txt"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "S50 R77 C0 " ] ||
  fail "the variables after OK: $(cat "$game/log.txt" 2>/dev/null)"
[ -e "$game/DORVA.SAV" ] && fail "the settings sheet left DORVA.SAV"
finish
