# TRENK's demo folder (the demo TRENK2 plays, under TRENK's setup file) on
# `trenk --headless`, shortly: the title, the story's click waits, its
# choice and message box, the scenario's own save (op 239) into slot 28,
# the menu's quit answered yes. "TRENK.SUF" and "TRENK.SAV" are the files written, no
# "TRENK2" file appears; the frames at those moments are the demo's own
# pictures, as the trenk2 run shows them (e2e_trenk2_demo_play).
#   $1 trenk, $2 a work folder, $3 the demo game folder, $4 trenk2_demo_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
DEMO="$3"
CHECK="$4"
game="$WORK/game"
cp -r "$DEMO" "$game" || fail "no demo folder at $DEMO"
rm -f "$game/TRENK.SAV"
[ -f "$game/TRENK.SUF" ] || fail "the demo folder has no TRENK.SUF"
cat >"$WORK/input.txt" <<LINES
1300 shot $WORK/title.bmp
1400 key down
1500 key return
3900 shot $WORK/wait.bmp
4500 click 320 400
6000 click 320 400
7000 move 200 440
7300 click 200 440
8500 click 320 400
10000 click 320 400
12000 rclick 320 240
12200 key end
12300 key return
LINES
printf 'no\n' >"$WORK/answers.txt"
timeout 60 "$PROG" --headless --max-ms 20000 --answer yes --answers "$WORK/answers.txt" --input "$WORK/input.txt" \
  "$game" 2>"$WORK/err.txt"
expect_status 0 $? "trenk on its demo"
grep -v -q -e '寄り道しますか？' -e '（いいえで先へ）' -e 'ゲームを終了します。よろしいですか？' "$WORK/err.txt" &&
  fail "unexpected output: $(cat "$WORK/err.txt")"
check() { local out; out=$("$CHECK" "${@:2}") || fail "$1: $out"; }
check "the title" screen 0 "$WORK/title.bmp" 240,300,400,400
check "the story behind the window" screen 1 "$WORK/wait.bmp" 0,340,640,480
check "the window's frame" window "$WORK/wait.bmp"
sav="$game/TRENK.SAV"
[ -f "$sav" ] || fail "no TRENK.SAV"
check "the scenario's slot" slot "$sav" 28 bg:3 7=42 20=1 21=3
grep -aq '^UserSetup=' "$game/TRENK.SUF" || fail "TRENK.SUF not written back"
for f in TRENK2.SUF TRENK2.SAV; do [ -e "$game/$f" ] && fail "trenk wrote $f"; done
finish
