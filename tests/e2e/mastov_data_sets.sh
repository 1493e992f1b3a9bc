# MASTOV's data sets through the program. The fixture game "sets" replaces
# the set of every kind by op 240 and then uses a file that only the new set
# has: kind 0 the scenario NEXT (it starts NEXT), kind 1 the picture on the
# screen at the end, kind 2 the effect (3000 Hz from 0 s), kind 4 the voice
# (600 Hz from 0.5 s), kind 5 the looping music (300 Hz from 1 s), kinds 3
# and 6 a cursor file each (shown at 1.5 s and 2 s); then DONE. Each game
# "nosetK" replaces the set of kind K by one without sources: the script
# stops with that kind's message and AFTER never runs. A game whose "GGD" is
# a packed archive of one entry starts and shows its picture.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/band_lib.sh"
source "$(dirname "$0")/shot_lib.sh"
steps() { cat "$1/log.txt" 2>/dev/null | tr '\n' ' '; }
cursor_is() {  # cursor_is SHOT RRGGBB: the cursor shot's middle has that colour
  [ -f "$WORK/$1.bmp" ] && [ "$(convert "$WORK/$1.bmp" -format '%[hex:p{16,16}]' info: 2>/dev/null | cut -c1-6)" = "$2" ]
}

game="$WORK/sets"
"$GAME_WRITER" sets "$game" || fail "the game writer failed"
programs "$game" NEXT DONE
effect=3000 voice=600 music=300
tone "$game/SE2/FX.OGG" 0.3 $effect
tone "$game/VOICE2/V1.OGG" 0.3 $voice
tone "$game/WMSC2/BGM.OGG" 3 $music
cat >"$WORK/input.txt" <<EOF
1800 cursorshot $WORK/cursor3.bmp
2300 cursorshot $WORK/cursor6.bmp
EOF
record "the sets game" 3200 "$game" --input "$WORK/input.txt" --screenshot "$WORK/shot.bmp"
[ "$(steps "$game")" = "NEXT DONE " ] || fail "kind 0: the steps ran as: $(steps "$game")"
near shot 320 240 C03060 "kind 1: the picture of the new image set"
heard 0.05 0.25 $effect || fail "kind 2: the effect of the new set is not heard"
heard 0.55 0.75 $voice || fail "kind 4: the voice of the new set is not heard"
heard 1.2 2.5 $music || fail "kind 5: the music of the new set is not heard"
cursor_is cursor3 20E040 || fail "kind 3: the cursor file of the new data set is not shown"
cursor_is cursor6 E0A020 || fail "kind 6: the cursor file of the new data set is not shown"

messages=("シナリオファイル NONE が使用できません。" "グラフィックファイル NONE が使用できません。"
  "効果音ファイル NONE が使用できません。" "データファイル NONE が使用できません。"
  "音声ファイル NONE が使用できません。" "音楽ファイル NONE が使用できません。"
  "データファイル NONE が使用できません。")
for k in 0 1 2 3 4 5 6; do
  game="$WORK/noset$k"
  "$GAME_WRITER" noset$k "$game" || fail "the game writer failed"
  programs "$game" AFTER
  timeout 120 "$PROG" --headless --max-ms 3000 "$game" 2>"$WORK/err$k.txt"
  expect_status 0 $? "kind $k without sources"
  [ "$(grep -c "${messages[$k]}\$" "$WORK/err$k.txt")" = 1 ] ||
    fail "kind $k: not its one message: $(cat "$WORK/err$k.txt")"
  [ "$(grep -vc "${messages[$k]}\$" "$WORK/err$k.txt")" = 0 ] || fail "kind $k: more output: $(cat "$WORK/err$k.txt")"
  [ "$(steps "$game")" = "" ] || fail "kind $k: the script went on after its message"
done

# "GGD" as a packed archive of one entry (its last entry runs to the end of
# the file): the program starts and shows the picture from it.
game="$WORK/packed"
"$GAME_WRITER" packed "$game" || fail "the game writer failed"
timeout 120 "$PROG" --headless --screenshot "$WORK/packed.bmp" "$game" 2>"$WORK/err_packed.txt"
expect_status 0 $? "the game with a packed image set"
expect_quiet "$WORK/err_packed.txt"
near packed 320 240 C03060 "the picture of the packed image set"
finish
