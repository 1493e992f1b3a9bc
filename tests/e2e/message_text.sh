# A fixture game that loads message window 0, opens it and shows one text
# with a colour, the speaker's string slot, a voice name, a click wait and a
# number insert, then starts a companion program and ends. Without a click
# the text stays at its click wait and the program after it never runs; a
# click lets the text finish, and the next instruction runs.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" text "$game" || fail "the game writer failed"
printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/step1"
chmod +x "$game/step1"

"$PROG" --headless --max-ms 5000 "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the run without a click"
[ -e "$game/log.txt" ] && fail "the instruction after the text ran without a click"

printf '3000 click 320 400\n' >"$WORK/click.txt"
"$PROG" --headless --max-ms 60000 --input "$WORK/click.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the run with a click"
[ "$(cat "$game/log.txt" 2>/dev/null)" = "step1" ] || fail "after the click the next instruction did not run"
grep -q . "$WORK/err2.txt" && fail "unexpected output: $(cat "$WORK/err2.txt")"

finish
