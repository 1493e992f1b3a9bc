# DORVA's name entry on its "name" game, the dialog driven by control id as
# a player would fill it: a name with a half-width letter is refused with
# its message and the dialog comes again; "ゆうき" is taken into popup 0's
# line 3 and the script goes on. The next entry on that line opens with the
# name preset, which OK takes as it is (no message). Op 177 copies it into
# popup 1's lines of 4 bytes, cut to "ゆう": OK on the preset is accepted
# there (the uncut 6 bytes would be too many). On an empty line the close
# box and Cancel each end as a cancel, so OK on the next showing finds the
# field empty ("何も入力されていません。"). Window 7 in ops 176 and 177
# opens nothing: the game ends by itself.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" name "$game" || fail "the game writer failed"
programs "$game" DONE
cat >"$WORK/input" <<INPUT
1000 text ゆAき
1250 control click 1
1500 text ゆうき
1750 control click 1
2000 shot $WORK/preset.bmp
2250 control click 1
2500 control click 1
2750 text ゆう
3000 close
3250 control click 1
3500 text あ
3750 control click 2
4000 control click 1
4250 text あ
4500 control click 1
INPUT
timeout 120 "$PROG" --headless --max-ms 30000 --answer ok --input "$WORK/input" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the name game"
[ "$(cat "$game/log.txt" 2>/dev/null)" = DONE ] || fail "the script did not reach its end: $(cat "$game/log.txt" 2>/dev/null)"
# The boxes' texts, each after its caption (the game's title).
printf '%s\n' "半角文字が含まれています。" "何も入力されていません。" "何も入力されていません。" >"$WORK/boxes.txt"
sed 's/^\[[^]]*\] //' "$WORK/err.txt" | cmp -s - "$WORK/boxes.txt" || fail "the messages shown: $(cat "$WORK/err.txt")"
[ -s "$WORK/preset.bmp" ] || fail "no picture of the dialog with its preset"
finish
