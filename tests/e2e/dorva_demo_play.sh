# DORVA's demo game played on `dorva --headless` from one input file, as a
# player would: START, the title cross-faded in with its items written on
# it, Down, Down, Up and Enter on its click areas (op 136's records); the
# story: the looping music, the mosaic, the hero's name composed and typed
# into the name-entry dialog (op 176) and offered again, selected, as the
# preset of a second entry (op 177); window 0 with a speaker's name, click
# waits and pages, SAVE on the sheet's first save page at the first wait;
# the choice under its heading (op 28's click item), its second item
# taken, the route's message then alone in the window (the heading emptied
# with the choice, not drawn again at the message's end); the history
# opened by the wheel, Up and End; the cue played once,
# its end read back (op 124), the MIDI song, an effect stored as PCM and one
# as IMA ADPCM, the voice; the flags and the variable kept for later runs;
# the end's page in window 0 (the demo ends, what the menu offers), reached
# by clicks alone, and a click on it back to the title; there LOAD of the
# slot from the sheet's load page takes the story back to the scene it was
# saved in (LOAD turns on the scenario's own load and save); at its first
# wait again the popup menu by the right button and by Tab (at (320, 200))
# with the game's two scenario items taken, the auto mode switched on and
# off, the settings sheet with the music turned down and the option page's
# radio and check box, SAVE again queues SAVESYS, which runs once the
# page's clicks have ended its wait (op 239 saves slot 29 and reads its
# time) and goes back to the title, and the menu's quit answered yes.
# A second run: the title greets the returning player (the variable kept
# by op 73 and read back by op 74), the menu's read-text skip passes the
# messages the first run read without a click (their marks in entry 32,
# op 167 before each) and stops at the returning player's message, which no
# run had read; the sheet loads the slot (back to its scene), LOAD by the
# menu queues LOADSYS, which runs once the page's clicks have ended its wait
# (op 239 loads slot 29, back to its scene), the title command answered
# yes, and the title's second item ends the game.
# Checked: the frames at chosen moments against the demo's own pictures
# (dorva_demo_check) and pixel counts where text is drawn; the container
# through the fixture reader: the used entries in order, the slots'
# thumbnails, empty tables, variables and times, the persistent blocks with
# op 72's counts and op 56's range, the read marks of exactly the messages
# read after each run; "DORVA.SUF" written back with the music level; the
# tones of the music in the mix at the times they start and stop; the
# song's notes in --midi-out; exit status 0 and no other message than the questions.
#   $1 the program, $2 a work folder, $3 the demo game folder,
#   $4 dorva_demo_check, $5 midi_note_times
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, TIMES, $game, $IN and the play's steps
source "$HERE/band_lib.sh"
source "$HERE/ending_lib.sh"
demo_game DORVA.SAV

# Places (tools/demo/dorva_demo.h): the window, a point in its text, the
# choice's second item; the sheet's first slot button, the settings
# sheet's music slider, the option page's second radio and its check box.
WINDOW=0,330,640,480 TEXT="320 420" SECOND="300 449"
FIRST_SLOT=1011 MUSIC_SLIDER=1039 RADIO2=2003 CHECK_BOX=2005
# The message only a returning player is shown (kReturnMessage).
RETURN_MESSAGE=5
name_entry_input ドル ドルヴァ
cat >>"$IN" <<LINES
4500 click $TEXT
4900 move $SECOND
5000 click $SECOND
5800 wheel 120 $TEXT
6100 key up
6300 key end
6500 click $TEXT
13400 click $TEXT
13900 click $TEXT
16700 click $TEXT
17900 command 32773
18000 control click $FIRST_SLOT
18100 control click 1
19200 rclick 100 60
19400 key down
19500 key down
19600 key return
19900 move 630 10
20000 key tab
20200 key down
20300 key down
20400 key down
20500 key return
20700 command 32803
20800 command 32803
20900 command 32775
21000 control pos $MUSIC_SLIDER 128
21100 control tab 1
21200 control click $RADIO2
21300 control click $CHECK_BOX
21400 control click 1
21700 command 32774
21800 click $TEXT
22300 click $TEXT
24100 rclick 320 240
24200 key end
24300 key return
LINES
shot 4300 page
shot 4800 choice
shot 5700 route
shot 6700 route-ended
shot 9000 route-later
shot 5950 log-last
shot 6200 log-first
shot 6400 log-closed
shot 13200 voice
shot 16500 end
shot 16650 end-later
shot 17800 title-after-end
shot 19000 loaded
shot 19300 menu
shot 20100 tab-menu
shot 23900 title-again
sort -n -o "$IN" "$IN"

headless_play "the demo's run" 120 "$WORK/err.txt" --max-ms 26000 --answer yes --input "$IN" \
  --audio-out "$OUT" --midi-out "$WORK/out.mid"
said "$WORK/err.txt" "$QUIT_QUESTION" "quit question"

# The checks of the frames, run in one batch of the checker.
ITEMS=220,270,420,374
opening_checks $ITEMS 220,270,420,310 220,334,420,374 0,190,640,240 300 2000
check "the story behind the window" screen 1 "$WORK/wait.bmp" $WINDOW
check "the window's frame" window "$WORK/wait.bmp"
check "the speaker and the first line" more "$WORK/wait.bmp" 0,340,640,370 ffffff 50
check "nothing after the click wait" exactly "$WORK/wait.bmp" 0,370,640,480 ffffff 0
check "the second line after the click" more "$WORK/second-line.bmp" 0,370,640,400 ffffff 50
check "the second page's window" window "$WORK/page.bmp"
check "the new page without the old lines" exactly "$WORK/page.bmp" 0,370,640,400 ffffff 0
check "the choice over the story" screen 1 "$WORK/choice.bmp" $WINDOW
check "the choice's heading (op 28)" more "$WORK/choice.bmp" 0,340,640,385 e5e5ef 50
check "the choice's second item" more "$WORK/choice.bmp" 20,440,600,458 282e5a 1000
check "the second route" screen 3 "$WORK/route.bmp" $WINDOW
for s in route route-ended route-later; do
  check "the route's message in $s" more "$WORK/$s.bmp" 0,340,640,385 ffffff 50
done
check "the history over the route" screen 3 "$WORK/log-last.bmp" $WINDOW
check "the sound scene under the voice's message" screen 4 "$WORK/voice.bmp" $WINDOW
end_checks "$WORK/end.bmp" "$WORK/title-after-end.bmp" $WINDOW $ITEMS
# The load from the title: the story's first page at its first wait, where
# the slot was saved.
check "the loaded slot's scene" screen 1 "$WORK/loaded.bmp" $WINDOW
check "the loaded slot's window" window "$WORK/loaded.bmp"
check "the loaded slot's first line" more "$WORK/loaded.bmp" 0,340,640,370 ffffff 50
check "nothing after its click wait" exactly "$WORK/loaded.bmp" 0,370,640,480 ffffff 0
# The menus: the right button's at the pointer, Tab's at (320, 200) (moved
# up where it would leave the screen, as the desktop's menus are): the
# scene left and right of them, the menu's face across their corner.
check "the right button's menu at the pointer" screen 1 "$WORK/menu.bmp" 100,0,300,480 $WINDOW
check "the menu's text by the pointer" more "$WORK/menu.bmp" 100,60,300,200 000000 200
check "Tab's menu at x 320" screen 1 "$WORK/tab-menu.bmp" 320,0,520,480 $WINDOW
check "Tab's menu across (320, 200)" more "$WORK/tab-menu.bmp" 320,150,520,250 c0c0c0 5000
check "back to the title through SAVESYS" screen 0 "$WORK/title-again.bmp" $ITEMS
run_checks
# The choice over, window 0 holds the new message alone, as it was typed
# right after the choice: no heading drawn over it when the message's end
# draws the window's labels again (op 26 emptied them with the choice), nor
# later in the scene. (The shots are bottom-up: the window's 150 rows come
# first.)
window_rows() { tail -c +55 "$WORK/$1.bmp" | head -c $((150 * 640 * 3)); }
for s in route-ended route-later; do
  cmp -s <(window_rows route) <(window_rows $s) || fail "window 0 in $s is not the route's message alone"
done
history_checks route log-last log-first log-closed
cmp -s "$WORK/end.bmp" "$WORK/end-later.bmp" || fail "the end's page did not wait for the click"

# The container: the sheet's slot 1, SAVESYS's slot 29, the persistent
# blocks, the read marks; each slot's thumbnail the screen it was saved on.
sav="$game/DORVA.SAV"
[ -f "$sav" ] || fail "no DORVA.SAV"
read_container "the container"
expect_line 1 "1 29 30 31 32 " "the used entries"
expect_line 2 "flags 8 0 2" "op 56's range of op 72's flags"
# Slot 1 saved at the story's first wait (scene 0, nothing kept yet),
# slot 29 by SAVESYS after that wait's page, once loaded; the thumbnails
# are the screen without the message window.
time1=$("$CHECK" slot "$sav" 1 "$WORK/wait.bmp" $WINDOW 20=0 22=0 45=0 50=0) || fail "slot 1: $time1"
time29=$("$CHECK" slot "$sav" 29 "$WORK/loaded.bmp" $WINDOW 20=0 22=0 23=1 24=2 40=1 41=1 45=0) || fail "slot 29: $time29"
[ "$time1" = "2000 1 1 0 0 3" ] || fail "slot 1's time (the headless clock at 3.4 s): $time1"
expect_line 3 "variables 128 7 $time29 0" "op 72's variable count, the kept variable and slot 29's time ($time29)"
expect_line 4 "read 0 1 2 3 4" "the first run's read marks"
[ "$(setup_field "$game/DORVA.SUF" 7)" = 128 ] || fail "the music level in DORVA.SUF: $(cat "$game/DORVA.SUF")"

# The mix: the looping music past its 1.5 s of data, the cue (started at
# 8.3 s) alone, nothing once it has ended, the two effects.
heard 4.5 6.0 440 || fail "the looping music not heard after its data's length"
heard 8.4 8.8 1320 || fail "the cue not heard"
quiet 8.4 8.8 440 || fail "the looping music heard under the cue"
quiet 9.1 9.7 1320 || fail "the cue heard after its end"
quiet 9.1 9.7 440 || fail "the looping music heard after the cue"
heard 11.4 11.7 2200 || fail "the PCM effect not heard"
heard 12.2 12.5 3000 || fail "the IMA ADPCM effect not heard"
first_notes "76 72 69 64 "

# A second run: the greeting, the story, the name entries, the first
# message at its click wait, the menu's read-text skip past the messages
# read before to the returning player's (in the greeting's colour), still
# there a while later, and a click past it (now read too), the skip turned
# off; the sheet's load back to the story's first wait; LOADSYS, queued by
# the menu's load, runs once two clicks have ended that page and loads slot
# 29 (the same wait); the title command and the title's second item.
cat >"$WORK/again.txt" <<LINES
1200 shot $WORK/greeting.bmp
1300 key down
1500 key return
2200 text ドルヴァ
2300 control click 1
2400 control click 1
3200 shot $WORK/read-before.bmp
3300 command 32811
4000 shot $WORK/skipped.bmp
4150 shot $WORK/skip-stopped.bmp
4200 click $TEXT
4250 command 32811
4300 command 32773
4400 control click $FIRST_SLOT
4500 control click 1
5200 shot $WORK/loaded-again.bmp
5400 command 32773
5500 click $TEXT
6000 click $TEXT
7000 shot $WORK/loadsys.bmp
7200 command 32800
8500 shot $WORK/title-third.bmp
8600 key down
8800 key down
9000 key return
11000 shot $WORK/after-end.bmp
LINES
headless_play "the second run" 60 "$WORK/err2.txt" --max-ms 14000 --answer yes --input "$WORK/again.txt"
said "$WORK/err2.txt" "$TITLE_QUESTION" "title question"
check "the greeting for the returning player" more "$WORK/greeting.bmp" 200,190,440,240 ffe060 50
check "the first message waits for a click" more "$WORK/read-before.bmp" 0,340,640,370 ffffff 50
check "the first message in the window's colour" exactly "$WORK/read-before.bmp" 0,340,640,480 ffe060 0
check "the read-text skip over the story" screen 1 "$WORK/skipped.bmp" $WINDOW
check "the skip stopped at the message not read before" more "$WORK/skipped.bmp" 0,340,640,370 ffe060 50
check "nothing of the messages read before left" exactly "$WORK/skipped.bmp" 0,340,640,480 ffffff 0
check "the slot loaded from the sheet: its scene" screen 1 "$WORK/loaded-again.bmp" $WINDOW
check "the slot loaded from the sheet: its window" window "$WORK/loaded-again.bmp"
check "the slot loaded from the sheet: its first line" more "$WORK/loaded-again.bmp" 0,340,640,370 ffffff 50
check "the slot loaded from the sheet: its click wait" exactly "$WORK/loaded-again.bmp" 0,370,640,480 ffffff 0
check "slot 29 loaded by LOADSYS: its scene" screen 1 "$WORK/loadsys.bmp" $WINDOW
check "slot 29 loaded by LOADSYS: its first line" more "$WORK/loadsys.bmp" 0,340,640,370 ffffff 50
check "slot 29 loaded by LOADSYS: its click wait" exactly "$WORK/loadsys.bmp" 0,370,640,480 ffffff 0
check "the title again" screen 0 "$WORK/title-third.bmp" 220,190,420,374
run_checks
cmp -s "$WORK/skipped.bmp" "$WORK/skip-stopped.bmp" || fail "the read-text skip went past the message not read before"
[ -e "$WORK/after-end.bmp" ] && fail "the title's second item did not end the game"
read_container "the container after the second run"
expect_line 4 "read 0 1 2 3 4 $RETURN_MESSAGE" "the read marks after both runs"
finish
