# MASTOV's messages for sounds that are not there, through the program. The
# fixture game "soundfail" shows a text with the voice "V01" in the message
# window, loads and plays the voice "V02" (VOICED), loads the music
# "NOMUSIC" (MUSIC) and the effect "NOEFFECT" (EFFECT); none of them is
# there. Without voice data, and with voice data that lacks the two voices,
# the voiced lines go by without a word; the music and the effect each show
# their one message.
source "$(dirname "$0")/lib.sh"
# The boxes of a run, without the report of the missing confirmation
# pictures (see expect_quiet).
boxes() { grep -v -e ' end_k\.ggp の読み込みに失敗しました。$' -e ' q_save\.ggp の読み込みに失敗しました。$' "$1"; }
printf '1500 click 320 240\n' >"$WORK/input.txt"
for voice in none empty; do
  game="$WORK/$voice"
  "$GAME_WRITER" soundfail "$game" || fail "the game writer failed"
  programs "$game" VOICED MUSIC EFFECT
  [ $voice = none ] && rm -rf "$game/VOICE"
  timeout 120 "$PROG" --headless --max-ms 3000 --input "$WORK/input.txt" "$game" 2>"$WORK/err_$voice.txt"
  expect_status 0 $? "the run with voice data $voice"
  [ "$(cat "$game/log.txt" 2>/dev/null | tr '\n' ' ')" = "VOICED MUSIC EFFECT " ] ||
    fail "$voice: the steps ran as: $(cat "$game/log.txt" 2>/dev/null)"
  want=$(printf '[テスト-soundfail] %s\n' "音楽ファイルの読み込みに失敗しました。" "効果音ファイルの読み込みに失敗しました。")
  [ "$(boxes "$WORK/err_$voice.txt")" = "$want" ] || fail "$voice: the boxes were: $(cat "$WORK/err_$voice.txt")"
done
finish
