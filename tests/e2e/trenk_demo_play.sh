# TRENK's demo folder (the demo TRENK2 plays, under TRENK's setup file) on
# `trenk --headless`: the title, the story's click waits, its choice and
# message box, the scenario's own save (op 239) into slot 28, the page that
# ends at the game's message wait standing until Shift turns automatic
# reading on and then going on by itself to the end's page (the demo ends,
# what the menu offers), where the menu's item turns it off; a click there
# back to the title, the menu's quit answered yes. "TRENK.SUF" and "TRENK.SAV" are the files written, no
# "TRENK2" file appears; the frames at those moments are the demo's own
# pictures, as the trenk2 run shows them (e2e_trenk2_demo_play).
#   $1 trenk, $2 a work folder, $3 the demo game folder, $4 trenk2_demo_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, $game, $IN and the play's steps
source "$HERE/ending_lib.sh"
demo_game TRENK.SAV
[ -f "$game/TRENK.SUF" ] || fail "the demo folder has no TRENK.SUF"
cat >"$IN" <<LINES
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
24400 shot $WORK/auto-page.bmp
25400 shot $WORK/auto-still.bmp
25500 keydown shift
25600 keyup shift
26000 shot $WORK/auto-next.bmp
26100 command 32803
27000 click 320 400
28500 shot $WORK/title-after-end.bmp
29000 rclick 320 240
29200 key end
29300 key return
LINES
printf 'no\n' >"$WORK/answers.txt"
headless_play "trenk on its demo" 60 "$WORK/err.txt" --max-ms 34000 --answer yes --answers "$WORK/answers.txt" \
  --input "$IN"
said "$WORK/err.txt" '寄り道しますか？' "" '（いいえで先へ）' "" "$QUIT_QUESTION" ""
check "the title" screen 0 "$WORK/title.bmp" 240,300,400,400
check "the story behind the window" screen 1 "$WORK/wait.bmp" 0,340,640,480
check "the window's frame" window "$WORK/wait.bmp"
# The message wait's page (two lines) stands alone; after Shift the end's
# page without a click (no reading wait in a new save file: at once), and
# a click on it the title.
check "the message wait's page" screen 6 "$WORK/auto-page.bmp" 0,340,640,480
check "the message wait's page: its second line" more "$WORK/auto-page.bmp" 0,376,640,400 ffffff 300
check "the message wait's page: its two lines alone" exactly "$WORK/auto-page.bmp" 0,400,640,480 ffffff 0
cmp -s "$WORK/auto-page.bmp" "$WORK/auto-still.bmp" || fail "the message wait's page went on without a click"
end_checks "$WORK/auto-next.bmp" "$WORK/title-after-end.bmp" 0,340,640,480 240,300,400,400 6 "350 376 400 424"
sav="$game/TRENK.SAV"
[ -f "$sav" ] || fail "no TRENK.SAV"
check "the scenario's slot" slot "$sav" 28 bg:3 7=42 20=1 21=3
grep -aq '^UserSetup=' "$game/TRENK.SUF" || fail "TRENK.SUF not written back"
for f in TRENK2.SUF TRENK2.SAV; do [ -e "$game/$f" ] && fail "trenk wrote $f"; done
finish
