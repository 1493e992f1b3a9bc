# PELIM on its fixture games: the timer game runs START to op 0 with status
# 0 and nothing on standard error, writes "UserSetup" back into PELIM.SUF
# and leaves no "PELIM.SAV" and no other program's files; a folder without
# the image archive shows its message and ends with status 1; without the
# sound device, and again without the codecs (PELIM's manager answers
# 0x12), the DirectSound question is logged with its caption and code: No
# ends with status 1, Yes plays on with the voices and
# effects off.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" timer "$game" || fail "the game writer failed"
timeout 120 "$PROG" --headless "$game" 2>"$WORK/err1.txt"
expect_status 0 $? "the timer game to its end"
expect_quiet "$WORK/err1.txt"
grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/PELIM.SUF" ||
  fail "UserSetup not written back: $(cat -A "$game/PELIM.SUF")"
[ -e "$game/PELIM.SAV" ] && fail "a run that saved nothing left PELIM.SAV"
for other in TRENK2 DORVA KOLVEN SORBE; do
  [ -e "$game/$other.SUF" ] || [ -e "$game/$other.SAV" ] && fail "wrote $other's files"
done

noimg="$WORK/noimg"
"$GAME_WRITER" timer "$noimg" || fail "the game writer failed (noimg)"
rm -rf "$noimg/GGD"
timeout 60 "$PROG" --headless --max-ms 2000 "$noimg" 2>"$WORK/err2.txt"
expect_status 1 $? "no image set"
grep -q '連結ファイル GGD が使用できません。' "$WORK/err2.txt" || fail "no GGD message: $(cat "$WORK/err2.txt")"

warning='[警告] この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = '
for missing in --no-sound-device --no-codecs; do
  for answer in no yes; do
    quiet="$WORK/quiet$missing-$answer"
    "$GAME_WRITER" timer "$quiet" || fail "the game writer failed (quiet)"
    timeout 120 "$PROG" --headless $missing --answer "$answer" "$quiet" 2>"$WORK/err$missing-$answer.txt"
    status=$?
    grep -qF "$warning" "$WORK/err$missing-$answer.txt" ||
      fail "no sound question ($missing, $answer): $(head -5 "$WORK/err$missing-$answer.txt")"
    setup=$(tr -d '\r' <"$quiet/PELIM.SUF" | sed -n 's/^UserSetup=//p')
    if [ "$answer" = no ]; then
      expect_status 1 "$status" "No to the sound question ($missing)"
    else
      expect_status 0 "$status" "Yes to the sound question ($missing)"
      [ "$(echo "$setup" | cut -d, -f2,3)" = 0,0 ] || fail "the voices and effects are not off ($missing: UserSetup=$setup)"
    fi
  done
done
grep -qF "( CODE = 1:0 )" "$WORK/err--no-codecs-yes.txt" || fail "the codec's code: $(cat "$WORK/err--no-codecs-yes.txt")"
finish
