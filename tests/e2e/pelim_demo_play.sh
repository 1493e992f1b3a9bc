# PELIM's demo game played on `pelim --headless` from one input file, as a
# player would: START, the title cross-faded in with its items written on
# it, Down, Down, Up and Enter on its click areas (op 136's records); the
# story: the streamed music (named ".wav", played from its Ogg file), the
# mosaic, the price board written by op 91 (a price with a backslash, drawn
# as the full-width yen sign, above the same price written full width), the
# hero's name composed and typed into the name-entry dialog (op 176) and
# offered again, selected, as the preset of a second entry (op 177); a text
# to the closed window 1 dropped; window 0 with a speaker's name, click
# waits, SAVE on the sheet's first save page at the first wait, and the two
# prices again; the history opened by the wheel, Up and End; the choice
# under its heading (op 91), a press on its first item released off it
# (nothing taken), then a click on it; CD track 2 under the route's
# message, then track 3 (op 145), faded out by op 146, track 2 again faded
# out by op 114, the MIDI song, an effect stored as PCM, one as Ogg Vorbis,
# the voice; the flags and the variable kept for later runs; the end's page
# in window 0 (the demo ends, what the menu offers), reached by clicks
# alone, and a click on it back to the title; there LOAD of the slot from
# the sheet's load page takes the story back to the market's first wait,
# where it was saved (LOAD turns on the scenario's own load and save); at
# that wait again the popup menu by the right button with the game's first
# item taken by the keys, the auto mode switched on and off, the settings
# sheet with the music turned up and the option page's radio, check box and
# slider with its enable box, SAVE again queues SAVESYS, which runs once
# the page's clicks have ended its wait (op 229's save sheet, slot 3) and
# goes back to the title, and the menu's quit answered yes.
# A second run: the title greets the returning player (the variable kept
# by op 73 and read back by op 74); the menu's read-text skip, turned on at
# the title, passes the messages the first run read (their marks kept in
# the container, read back by op 167); the popup menu opened while it
# skips, its first item clicked, and the skip goes on to the choice; the
# second item leads to the message the first run did not read, where the
# skip stops; the sheet loads the first slot (back to the market's first
# wait), LOAD by the menu queues LOADSYS, which runs once the page's clicks
# have ended its wait (op 229's load sheet, back to that wait again), the
# title command answered yes, and a click on the title's second item ends
# the game.
# Checked: the frames at chosen moments against the demo's own pictures
# (pelim_demo_check) and pixel counts and comparisons where text is drawn;
# the container through the fixture reader: the used entries in order, the
# slots' thumbnails, empty tables, variables and times, the persistent
# blocks with op 72's counts and op 56's range, the read marks of exactly
# the messages read; "PELIM.SUF" written back with the music level; the
# tones of the music and the CD tracks in the mix where they start, fall
# and stop; the song's notes in --midi-out; exit status 0 and no other
# message than the questions.
#   $1 the program, $2 a work folder, $3 the demo game folder,
#   $4 pelim_demo_check, $5 midi_note_times
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, TIMES, $game, $IN and the play's steps
source "$HERE/band_lib.sh"
source "$HERE/ending_lib.sh"
demo_game PELIM.SAV

# Places (tools/demo/pelim_demo.h): the window, a point in its text, the
# price board's text, the choice's items; the sheet's first and third slot
# buttons, the settings sheet's music slider, the option page's second
# radio, its check box, the slider's enable box and the slider; the popup
# menu's first item when the menu opens at (100, 60).
WINDOW=0,330,640,480 TEXT="320 420" BOARD=370,38,600,106 FIRST="200 416" SECOND="200 452"
FIRST_SLOT=1010 THIRD_SLOT=1012 MUSIC_SLIDER=1039 RADIO2=2003 CHECK_BOX=2005 SLIDER_ON=2010 SLIDER=2007
MENU_FIRST_ITEM="140 91"
name_entry_input ミオ ミオ
cat >>"$IN" <<LINES
4800 click $TEXT
6300 wheel 120 $TEXT
6500 key up
6700 key end
6900 click $TEXT
7400 down left $FIRST
7450 up left 200 300
7600 move $FIRST
7700 click $FIRST
9500 click $TEXT
21300 click $TEXT
21800 click $TEXT
23900 click $TEXT
25100 command 32773
25200 control click $FIRST_SLOT
25300 control click 1
27000 rclick 100 60
27200 key down
27300 key down
27400 key return
27700 command 32803
27800 command 32803
28000 command 32775
28400 control pos $MUSIC_SLIDER 200
28500 control tab 1
28800 control click $RADIO2
28900 control click $CHECK_BOX
29000 control click $SLIDER_ON
29050 control pos $SLIDER 7
29100 control click 1
29500 command 32774
29600 click $TEXT
30100 click $TEXT
30400 control click $THIRD_SLOT
30500 control click 1
30600 control click 2
32000 rclick 320 240
32200 key end
32300 key return
LINES
shot 4600 prices
shot 6200 before-choice
shot 6400 log-last
shot 6600 log-first
shot 6800 log-closed
shot 7300 choice
shot 7600 released-off
shot 8300 route
shot 20800 voice
shot 23500 end
shot 23700 end-later
shot 25000 title-after-end
shot 26600 loaded
shot 27100 menu
shot 31800 title-again
sort -n -o "$IN" "$IN"

headless_play "the demo's run" 120 "$WORK/err.txt" --max-ms 34000 --answer yes --input "$IN" \
  --audio-out "$OUT" --midi-out "$WORK/out.mid"
said "$WORK/err.txt" "$QUIT_QUESTION" "quit question"

# The checks of the frames, run in one batch of the checker.
ITEMS=240,280,400,380
opening_checks $ITEMS 240,280,400,320 240,340,400,380 0,200,640,250 100 1000
check "the market behind the window" screen 1 "$WORK/wait.bmp" $WINDOW $BOARD
check "the window's frame" window "$WORK/wait.bmp"
check "the speaker and the first line" more "$WORK/wait.bmp" 0,340,640,366 ffffff 50
check "nothing after the click wait" exactly "$WORK/wait.bmp" 0,366,640,480 ffffff 0
check "the second line after the click" more "$WORK/second-line.bmp" 0,366,640,392 ffffff 50
# The prices: the backslash drawn as the full-width yen sign before the
# digits, as the same price written in full-width characters, on the board
# (op 91's layer text) and in the window; not escaping the digit after it.
check "the board's first price drawn" more "$WORK/prices.bmp" 467,40,562,68 ffffff 100
check "the board's backslash price as the full-width one" alike "$WORK/prices.bmp" 467,40,562,68 0,36
check "the window's first price drawn" more "$WORK/prices.bmp" 170,342,255,368 ffffff 50
check "the window's backslash price as the full-width one" alike "$WORK/prices.bmp" 170,342,255,368 0,24
check "the history over the market" screen 1 "$WORK/log-last.bmp" $WINDOW $BOARD
check "the choice over the market" screen 1 "$WORK/choice.bmp" $WINDOW $BOARD 30,285,400,320
check "the choice's heading (op 91)" more "$WORK/choice.bmp" 30,285,400,320 ffffff 100
check "the choice's second item" more "$WORK/choice.bmp" 20,442,600,462 284632 1000
check "the choice after a release off its item" more "$WORK/released-off.bmp" 20,442,600,462 284632 1000
check "the first route" screen 2 "$WORK/route.bmp" $WINDOW
check "the sound scene under the voice's message" screen 4 "$WORK/voice.bmp" $WINDOW
end_checks "$WORK/end.bmp" "$WORK/title-after-end.bmp" $WINDOW $ITEMS
# The load from the title: the market's first page at its first wait,
# where the slot was saved.
check "the loaded slot's scene" screen 1 "$WORK/loaded.bmp" $WINDOW $BOARD
check "the loaded slot's price board" alike "$WORK/loaded.bmp" 467,40,562,68 0,36
check "the loaded slot's window" window "$WORK/loaded.bmp"
check "the loaded slot's first line" more "$WORK/loaded.bmp" 0,340,640,366 ffffff 50
check "nothing after its click wait" exactly "$WORK/loaded.bmp" 0,366,640,480 ffffff 0
check "the right button's menu at the pointer" screen 1 "$WORK/menu.bmp" 100,0,300,480 $WINDOW $BOARD
check "the menu's text by the pointer" more "$WORK/menu.bmp" 100,60,300,200 000000 200
check "back to the title through SAVESYS" screen 0 "$WORK/title-again.bmp" $ITEMS
run_checks
history_checks before-choice log-last log-first log-closed
cmp -s "$WORK/end.bmp" "$WORK/end-later.bmp" || fail "the end's page did not wait for the click"

# The container: the sheet's slot 0, SAVESYS's slot 2, the persistent
# blocks, the read marks; each slot's thumbnail the screen it was saved on.
sav="$game/PELIM.SAV"
[ -f "$sav" ] || fail "no PELIM.SAV"
read_container "the container"
expect_line 1 "0 2 30 31 32 " "the used entries"
expect_line 2 "flags 8 0 2" "op 56's range of op 72's flags"
expect_line 3 "variables 128 7 0 0 0 0 0 0 0" "op 72's variable count and the kept variable"
expect_line 4 "read 0 1 2 3 5 6" "the read marks"
# Slot 0 saved at the market's first wait (scene 0, nothing kept yet),
# slot 2 by SAVESYS after that wait's page, once loaded; the thumbnails are
# the screen without the message window.
time0=$("$CHECK" slot "$sav" 0 "$WORK/wait.bmp" $WINDOW 20=0 45=0 50=0 23=0 24=0) || fail "slot 0: $time0"
time2=$("$CHECK" slot "$sav" 2 "$WORK/loaded.bmp" $WINDOW 20=0 23=1 24=0 40=1 41=1 42=70 43=1 45=0) ||
  fail "slot 2: $time2"
[ "$time0" = "2000 1 1 0 0 3" ] || fail "slot 0's time (the headless clock at 3.4 s): $time0"
[ "$time2" = "2000 1 1 0 0 30" ] || fail "slot 2's time (the headless clock at 30.5 s): $time2"
[ "$(setup_field "$game/PELIM.SUF" 7)" = 200 ] || fail "the music level in PELIM.SUF: $(cat "$game/PELIM.SUF")"

# The mix: the streamed music past its 2 s of data; CD track 2 taking over
# from it under the route's message, track 3 after the click, op 146's fade
# and the close, track 2 again, op 114's fade and the close; the two
# effects.
heard 4.5 6.0 500 || fail "the streamed music not heard after its data's length"
heard 7.0 7.9 500 || fail "the streamed music not heard before the CD"
cd2=$(first_heard 7.5 9.0 880)
within "$cd2" 7.6 8.9 || fail "CD track 2 not heard with the route's message ($cd2 s)"
heard "$(plus "$cd2" 0.2)" "$(plus "$cd2" 1.2)" 880 || fail "CD track 2 not heard"
quiet "$(plus "$cd2" 0.2)" "$(plus "$cd2" 1.2)" 500 || fail "the streamed music heard under CD track 2"
cd3=$(first_heard 10.0 11.5 1500)
within "$cd3" 10.1 11.4 || fail "CD track 3 not heard 1.3 s after the route's click ($cd3 s)"
heard "$(plus "$cd3" 0.2)" "$(plus "$cd3" 1.2)" 1500 || fail "CD track 3 not heard"
quiet "$(plus "$cd3" 0.2)" "$(plus "$cd3" 1.2)" 880 || fail "CD track 2 heard under track 3"
fade1=$(plus "$cd3" 1.5)
rising "$(plus "$fade1" 0.6)" "$(plus "$fade1" 0.35)" "$(plus "$fade1" 0.1)" 1500 ||
  fail "op 146's fade-out of track 3 does not fall"
quiet "$(plus "$fade1" 0.9)" "$(plus "$fade1" 1.4)" 1500 || fail "track 3 heard after op 146 closed it"
quiet "$(plus "$fade1" 0.9)" "$(plus "$fade1" 1.4)" 880 || fail "a CD track heard after op 146 closed it"
cd2again=$(first_heard "$(plus "$fade1" 1.4)" "$(plus "$fade1" 2.2)" 880)
within "$cd2again" "$(plus "$fade1" 1.4)" "$(plus "$fade1" 2.1)" || fail "CD track 2 not heard again ($cd2again s)"
fade2=$(plus "$cd2again" 1.0)
heard "$(plus "$cd2again" 0.2)" "$fade2" 880 || fail "CD track 2 not heard the second time"
rising "$(plus "$fade2" 0.6)" "$(plus "$fade2" 0.35)" "$(plus "$fade2" 0.1)" 880 ||
  fail "op 114's fade-out of track 2 does not fall"
quiet "$(plus "$fade2" 0.9)" "$(plus "$fade2" 1.4)" 880 || fail "track 2 heard after op 114 closed it"
se1=$(first_heard "$(plus "$fade2" 2.5)" "$(plus "$fade2" 5.0)" 2400)
within "$se1" "$(plus "$fade2" 2.5)" "$(plus "$fade2" 4.9)" || fail "the PCM effect not heard ($se1 s)"
se2=$(first_heard "$(plus "$se1" 0.4)" "$(plus "$se1" 1.5)" 3200)
within "$se2" "$(plus "$se1" 0.4)" "$(plus "$se1" 1.4)" || fail "the Ogg Vorbis effect not heard ($se2 s)"
first_notes "67 74 71 62 "

# A second run: the greeting; the read-text skip from the title on, the
# menu opened while it skips and its first item clicked, the skip on to
# the choice; the second route's unread message holding the skip, a click
# past it and the skip turned off; the sheet's load back to the market's
# first wait; LOADSYS, queued by the menu's load, runs once two clicks
# have ended that page, and its sheet loads slot 2 (the same wait); the
# title command and a click on the title's second item.
cat >"$WORK/again.txt" <<LINES
1200 shot $WORK/greeting.bmp
1250 command 32811
1300 key down
1500 key return
2500 text ミオ
2600 control click 1
2700 control click 1
3000 shot $WORK/skipping.bmp
3100 rclick 100 60
3200 move $MENU_FIRST_ITEM
3250 shot $WORK/skip-menu.bmp
3300 click $MENU_FIRST_ITEM
4300 shot $WORK/skipped.bmp
4400 move $SECOND
4500 click $SECOND
5300 shot $WORK/unread.bmp
6000 shot $WORK/unread-later.bmp
6100 click $TEXT
6150 command 32811
6300 command 32773
6500 control click $FIRST_SLOT
6600 control click 1
8000 shot $WORK/loaded-again.bmp
8100 command 32773
8200 click $TEXT
8700 click $TEXT
9000 control click $THIRD_SLOT
9100 control click 1
10500 shot $WORK/loadsys.bmp
10600 command 32800
11900 shot $WORK/title-third.bmp
12000 move 320 360
12100 click 320 360
14000 shot $WORK/after-end.bmp
LINES
headless_play "the second run" 60 "$WORK/err2.txt" --max-ms 16000 --answer yes --input "$WORK/again.txt"
said "$WORK/err2.txt" "$TITLE_QUESTION" "title question"
check "the greeting for the returning player" more "$WORK/greeting.bmp" 230,200,440,250 ffe060 50
check "the read-text skip past the first message" more "$WORK/skipping.bmp" 170,342,255,368 ffffff 50
check "the prices' page the skip came to" alike "$WORK/skipping.bmp" 170,342,255,368 0,24
check "the menu while skipping" screen 1 "$WORK/skip-menu.bmp" $WINDOW $BOARD 100,60,300,480
check "the skip on to the choice after the menu" screen 1 "$WORK/skipped.bmp" $WINDOW $BOARD 30,285,400,320
check "the skip's choice" more "$WORK/skipped.bmp" 20,442,600,462 284632 1000
check "the second route" screen 3 "$WORK/unread.bmp" $WINDOW
check "the unread message typed" more "$WORK/unread.bmp" 0,340,640,366 ffffff 50
check "the slot loaded from the sheet: its scene" screen 1 "$WORK/loaded-again.bmp" $WINDOW $BOARD
check "the slot loaded from the sheet: its first line" more "$WORK/loaded-again.bmp" 0,340,640,366 ffffff 50
check "the slot loaded from the sheet: its click wait" exactly "$WORK/loaded-again.bmp" 0,366,640,480 ffffff 0
check "slot 2 loaded by LOADSYS: its scene" screen 1 "$WORK/loadsys.bmp" $WINDOW $BOARD
check "slot 2 loaded by LOADSYS: its window" window "$WORK/loadsys.bmp"
check "slot 2 loaded by LOADSYS: its first line" more "$WORK/loadsys.bmp" 0,340,640,366 ffffff 50
check "slot 2 loaded by LOADSYS: its click wait" exactly "$WORK/loadsys.bmp" 0,366,640,480 ffffff 0
check "the title again" screen 0 "$WORK/title-third.bmp" $ITEMS
run_checks
cmp -s "$WORK/unread.bmp" "$WORK/unread-later.bmp" || fail "the skip passed the message the first run did not read"
[ -e "$WORK/after-end.bmp" ] && fail "the title's second item did not end the game"
read_container "the container after the second run"
expect_line 4 "read 0 1 2 3 4 5 6" "the read marks after the second run"
finish
