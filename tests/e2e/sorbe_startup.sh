# SORBE on its fixture game: START runs its instructions in order, waits
# 100 ms and reaches op 0, and the program ends by itself with status 0;
# "UserSetup" and "WndPos" are written back and the rest of "SORBE.SUF" is
# kept byte for byte; without "QVSE" it still runs; without "QVGRP" it ends
# with its message; a binary setup file is refused and left as it was.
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
cp "$game/SORBE.SUF" "$WORK/setup.orig"
timeout 120 "$PROG" --headless "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the timer game to its end"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"
[ "$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')" = "step1 step2 " ] ||
  fail "the steps ran as: $(cat "$game/log.txt" 2>/dev/null)"
grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/SORBE.SUF" || fail "UserSetup not written back: $(cat -A "$game/SORBE.SUF")"
grep -q $'^WndPos=[-0-9]*,[-0-9]*\r$' "$game/SORBE.SUF" || fail "WndPos not written as x,y: $(cat -A "$game/SORBE.SUF")"
cmp -s <(without_settings "$WORK/setup.orig") <(without_settings "$game/SORBE.SUF") ||
  fail "the other sections changed: $(cat -A "$game/SORBE.SUF")"
[ -e "$game/SORBE.SAV" ] && fail "a save file was made at start"

# Without the sound effects' set the program runs to its end.
rm -rf "$game/QVSE" "$game/log.txt"
timeout 120 "$PROG" --headless "$game" 2>>"$WORK/err.txt"
expect_status 0 $? "without QVSE"
[ "$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')" = "step1 step2 " ] || fail "the game did not run without QVSE"

# A setup file that is not text is refused and left untouched.
printf 'BIN\000\001\002\377' >"$game/SORBE.SUF"
cp "$game/SORBE.SUF" "$WORK/binary.orig"
timeout 60 "$PROG" --headless "$game" 2>"$WORK/err3.txt"
expect_status 1 $? "a binary setup file"
cmp -s "$WORK/binary.orig" "$game/SORBE.SUF" || fail "the binary setup file was changed"
grep -q 'SORBE.SUF が使用できません。' "$WORK/err3.txt" || fail "no refusal message: $(cat "$WORK/err3.txt")"

# Without "QVGRP" the program stops at start with its message.
cp "$WORK/setup.orig" "$game/SORBE.SUF"
rm -rf "$game/QVGRP"
timeout 60 "$PROG" --headless --max-ms 100 "$game" 2>"$WORK/err2.txt"
expect_status 1 $? "no image set"
grep -q '連結ファイル QVGRP が使用できません。' "$WORK/err2.txt" || fail "no QVGRP message: $(cat "$WORK/err2.txt")"
finish
