# MASTOV on its fixture game: START runs its instructions in order, waits
# 100 ms and reaches op 0, and the program ends by itself with status 0;
# "UserSetup" and "WndPos" are written back and the rest of the setup file is
# kept byte for byte; without voice data the voice switch is written back
# off; a second copy with the same title ends at once with status 0; without
# "GGD" the program ends with its message, without the other data sets it runs.
source "$(dirname "$0")/lib.sh"
steps() {  # steps FOLDER: the companion programs the scenario starts
  for n in 1 2; do
    printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$1/step$n"
    chmod +x "$1/step$n"
  done
}
without_settings() { grep -av '^UserSetup=\|^WndPos=' "$1"; }

game="$WORK/game"
"$GAME_WRITER" timer "$game" || fail "the game writer failed"
steps "$game"
cp "$game/MASTOV.SUF" "$WORK/setup.orig"
timeout 120 "$PROG" --headless "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the timer game to its end"
expect_quiet "$WORK/err.txt"
[ "$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')" = "step1 step2 " ] ||
  fail "the steps ran as: $(cat "$game/log.txt" 2>/dev/null)"
grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/MASTOV.SUF" || fail "UserSetup not written back: $(cat -A "$game/MASTOV.SUF")"
grep -q $'^WndPos=190,134\r$' "$game/MASTOV.SUF" || fail "WndPos not written as x,y"
cmp -s <(without_settings "$WORK/setup.orig") <(without_settings "$game/MASTOV.SUF") ||
  fail "the other sections changed: $(cat -A "$game/MASTOV.SUF")"
[ -f "$game/MASTOV.SAV" ] || fail "no save file MASTOV.SAV"

# Saved settings are read back; without voice data A is off and written back off.
printf '[GameInfo]\r\nUserSetup=0,1,0,1,10,20,30,5,0\r\n' >"$game/MASTOV.SUF"
rm -rf "$game/VOICE" "$game/log.txt"
timeout 120 "$PROG" --headless "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "without voice data"
grep -q $'^UserSetup=0,0,0,1,10,20,30,5,0\r$' "$game/MASTOV.SUF" || fail "voice not written back off: $(cat -A "$game/MASTOV.SUF")"

# Without "WMSC", "SE", "VOICE" or "DATA" the program runs to its end.
rm -rf "$game/WMSC" "$game/SE" "$game/DATA" "$game/log.txt"
timeout 120 "$PROG" --headless "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "without the optional data sets"
[ "$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')" = "step1 step2 " ] || fail "the game did not run without its optional sets"

# A second copy with the same title ends at once, the first one running on.
long="$WORK/long"
"$GAME_WRITER" wait "$long" || fail "the game writer failed"
# (A lock folder of its own, so the first copy's lock is the only thing in it.)
export VN_INSTANCE_DIR="$WORK/instances_second"
mkdir -p "$VN_INSTANCE_DIR"
"$PROG" --headless --max-ms 2000000000 "$long" 2>"$WORK/first.txt" &
first=$!
for _ in $(seq 1 600); do
  [ -n "$(ls -A "$VN_INSTANCE_DIR" 2>/dev/null)" ] && break
  sleep 0.05
done
sleep 0.5  # the lock file is there; its lock follows at once
timeout 60 "$PROG" --headless --max-ms 100 "$long" 2>"$WORK/second.txt"
expect_status 0 $? "the second copy"
kill -0 "$first" 2>/dev/null || fail "the first copy did not keep running"
kill -TERM "$first" 2>/dev/null
wait "$first"
expect_status 0 $? "the first copy, ended by a signal"

# Without "GGD" the program stops at start with its message.
rm -rf "$long/GGD"
timeout 60 "$PROG" --headless --max-ms 100 "$long" 2>"$WORK/err2.txt"
expect_status 1 $? "no image set"
grep -q '連結ファイル GGD が使用できません。' "$WORK/err2.txt" || fail "no GGD message: $(cat "$WORK/err2.txt")"
finish
