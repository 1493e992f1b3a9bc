# VANTIS on its fixture games. The "text" game: text popup 0 with its skin
# types a page and waits for a click (the screens equal the checker's, drawn
# from the same characters, places and colours); a click goes on to the full
# page, a second one after it; then the script starts STEP1 and ends (op 0),
# status 0; "UserSetup" and "WndPos" are written back, the rest of
# "VANTIS.SUF" kept byte for byte. Ctrl held types the pages out and passes
# the click waits without a click; Shift held does not. Without a setup file
# the defaults hold (volumes 128, speed 3). A binary setup file is refused and
# left as it was; without "GGD" the program stops with its message. The
# "menu" game: command 2005 runs the script's "PPMENU1", whose return brings
# the script back to its wait; command 2006 finds no "PPMENU2" and says so.
source "$(dirname "$0")/lib.sh"
CHECK="$(dirname "$GAME_WRITER")/check_sorbe_text"
without_settings() { grep -av '^UserSetup=\|^WndPos=' "$1"; }
step1() { printf '#!/bin/sh\necho step1 >>log.txt\n' >"$1/step1" && chmod +x "$1/step1"; }

game="$WORK/game"
"$GAME_WRITER" text "$game" || fail "the game writer failed"
step1 "$game"
cp "$game/VANTIS.SUF" "$WORK/setup.orig"
{
  echo "900 shot $WORK/wait1.bmp"
  echo "1500 click 200 350"
  echo "1800 shot $WORK/wait2.bmp"
  echo "2000 click 200 350"
  echo "2300 shot $WORK/end.bmp"
} >"$WORK/input.txt"
timeout 300 "$PROG" --headless --max-ms 4000 --input "$WORK/input.txt" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the text game to its end"
[ -s "$WORK/err.txt" ] && fail "unexpected output: $(cat "$WORK/err.txt")"
out=$("$CHECK" "$WORK/wait1.bmp" 1) || fail "the screen at the click wait: $out"
out=$("$CHECK" "$WORK/wait2.bmp" 2) || fail "the screen at the full page: $out"
out=$("$CHECK" "$WORK/end.bmp" 3) || fail "the screen after the text: $out"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "after the text the script did not go on"
grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/VANTIS.SUF" || fail "UserSetup not written back: $(cat -A "$game/VANTIS.SUF")"
grep -q $'^WndPos=[-0-9]*,[-0-9]*\r$' "$game/VANTIS.SUF" || fail "WndPos not written as x,y: $(cat -A "$game/VANTIS.SUF")"
cmp -s <(without_settings "$WORK/setup.orig") <(without_settings "$game/VANTIS.SUF") ||
  fail "the other sections changed: $(cat -A "$game/VANTIS.SUF")"

# Ctrl held from before the first wait: every page and wait passes unclicked.
rm -f "$game/log.txt"
printf '800 keydown ctrl\n' >"$WORK/ctrl.txt"
timeout 300 "$PROG" --headless --max-ms 4000 --input "$WORK/ctrl.txt" "$game" 2>"$WORK/err_ctrl.txt"
expect_status 0 $? "the text game with Ctrl held"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "Ctrl held did not pass the click waits"
# Shift held passes nothing: the screen stays at the first click wait.
rm -f "$game/log.txt"
printf '800 keydown shift\n2500 shot %s\n' "$WORK/shift.bmp" >"$WORK/shift.txt"
timeout 300 "$PROG" --headless --max-ms 3000 --input "$WORK/shift.txt" "$game" 2>"$WORK/err_shift.txt"
out=$("$CHECK" "$WORK/shift.bmp" 1) || fail "Shift held moved the text on: $out"
[ -e "$game/log.txt" ] && fail "Shift held passed the click waits"

# Without a setup file: the defaults, written at exit.
rm -f "$game/VANTIS.SUF" "$game/log.txt"
timeout 300 "$PROG" --headless --max-ms 4000 --input "$WORK/input.txt" "$game" 2>"$WORK/err_none.txt"
expect_status 0 $? "the text game without a setup file"
[ "$(cat "$game/log.txt" 2>/dev/null)" = step1 ] || fail "without a setup file the game did not run"
grep -q $'^UserSetup=0,1,1,1,128,128,128,3,1\r$' "$game/VANTIS.SUF" || fail "no defaults: $(cat -A "$game/VANTIS.SUF")"

# A setup file that is not text is refused and left untouched.
printf 'BIN\000\001\002\377' >"$game/VANTIS.SUF"
cp "$game/VANTIS.SUF" "$WORK/binary.orig"
timeout 60 "$PROG" --headless "$game" 2>"$WORK/err3.txt"
expect_status 1 $? "a binary setup file"
cmp -s "$WORK/binary.orig" "$game/VANTIS.SUF" || fail "the binary setup file was changed"
grep -q 'VANTIS.SUF が使用できません。' "$WORK/err3.txt" || fail "no refusal message: $(cat "$WORK/err3.txt")"

# Without "GGD" the program stops at start with its message.
cp "$WORK/setup.orig" "$game/VANTIS.SUF"
rm -rf "$game/GGD"
timeout 60 "$PROG" --headless --max-ms 100 "$game" 2>"$WORK/err2.txt"
expect_status 1 $? "no image set"
grep -q '連結ファイル GGD が使用できません。' "$WORK/err2.txt" || fail "no GGD message: $(cat "$WORK/err2.txt")"

# The script's menu items at the menu's top, taken with the keys: 2005 runs
# PPMENU1 and comes back to the wait (the run ends with the time, not with
# the script); 2006 has no PPMENU2.
menu="$WORK/menu"
"$GAME_WRITER" menu "$menu" || fail "the game writer failed for the menu game"
step1 "$menu"
printf '500 rclick 100 100\n600 key home\n700 key return\n1000 rclick 100 100\n1100 key home\n1150 key down\n1200 key return\n' >"$WORK/menu.txt"
timeout 120 "$PROG" --headless --max-ms 2000 --input "$WORK/menu.txt" "$menu" 2>"$WORK/err_menu.txt"
[ "$(cat "$menu/log.txt" 2>/dev/null)" = step1 ] || fail "command 2005 did not run PPMENU1"
grep -q 'PPMENU2を呼び出せません。' "$WORK/err_menu.txt" || fail "no PPMENU2 message: $(cat "$WORK/err_menu.txt")"
grep -q 'PPMENU1を呼び出せません。' "$WORK/err_menu.txt" && fail "PPMENU1 was not found"
grep -q 'サブシナリオの戻り先がありません' "$WORK/err_menu.txt" && fail "PPMENU1 had nowhere to return to"

# A quit (the window closed) while streamed music plays ends cleanly.
music="$WORK/music"
"$GAME_WRITER" music "$music" || fail "the game writer failed for the music game"
printf '1500 close\n' >"$WORK/close.txt"
timeout 120 "$PROG" --headless --max-ms 60000 --input "$WORK/close.txt" --audio-out "$WORK/music.wav" "$music" \
  2>"$WORK/err_music.txt"
expect_status 0 $? "the quit during the music"
[ -s "$WORK/err_music.txt" ] && fail "unexpected output: $(cat "$WORK/err_music.txt")"
[ -s "$WORK/music.wav" ] || fail "no music was heard"
finish
