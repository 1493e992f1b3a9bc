# TRENK2's demo game played on `trenk2 --headless` from one input file, as a
# player would: START, the title cross-faded in with its items written on
# it (layer text), Down (the first item lit), Down, Up and Enter on its
# click areas; the story: the
# MIDI song, the mosaic, window 0 typing the speaker's name with its
# hanging lines, a coloured word, a number and a voice, a click wait, a full
# page; the choice (its second item) and the stripes to its route; the
# history opened by the wheel, Up, Down and End; the message box answered
# No; a slot's caption wrapped on the screen; the frame animation; the
# streamed PCM music, the ADPCM music, CD track 2 faded in and out, the rule
# transition, the cross-fade with CD track 3 rising (op 94); an effect
# before and after op 240 changed the effect set; a page that ends at the
# game's message wait stands without a click until the menu's automatic
# reading item turns automatic reading on, then goes on by itself to the
# end's page (the demo ends, what the menu offers), where the item turns
# it off again; there the menu: SAVE into page 2's slot 4 through the
# sheet, the settings sheet with the music turned down and the option
# page's radio, check box and slider (with its enable box) changed; a click
# on the page back to the title; LOAD of that slot there (LOAD turns on op
# 55's switch 18) back to the end's page, SAVE again runs SAVESYS, which
# saves and goes back to the title, and the menu's quit answered yes.
# Checked: the frames at chosen moments against the demo's own pictures
# (trenk2_demo_check) and pixel counts where text is drawn; the save file:
# the slot's variables and thumbnail, the persistent records (entries 30
# and 31) with the option page's variables, the read marks (entry 32)
# after the exit, the page's option values in the header; "TRENK2.SUF"
# written back with the music level; the music of each kind, the CD
# track once its fade-in has ended and the effects of both sets in the mix
# (levels in frequency bands); the song's notes in --midi-out; exit status
# 0 and no other message than the box's and the quit question. A second
# run loads the slot from the title, then SAVESYS's slot through LOADSYS's
# load sheet (op 229); a third passes the messages read before with the
# menu's read-text skip; a fourth takes Down and Enter on the title: its
# second item ends the game.
#   $1 the program, $2 a work folder, $3 the demo game folder,
#   $4 trenk2_demo_check, $5 midi_note_times
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, TIMES, $game, $IN and the play's steps
source "$HERE/band_lib.sh"
source "$HERE/ending_lib.sh"
demo_game TRENK2.SAV
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
i32() { od -An -td4 -j "$2" -N4 "$1" | tr -d ' '; }

# Places (tools/demo/trenk2_demo.h): the window, the choice's second box,
# the caption's lines; the controls of the option page (after each group's
# box: the radios, the check box, the slider, its labels, its enable box).
WINDOW=0,340,640,480 TEXT="320 400" SECOND="200 440" CAPTION=40,60,300,140
# The rows between window 0's lines of text: the first two lines, what is
# below the second.
LINES="350 376 400 424" LINE1=350,640,376 LINE2=376,640,400 BELOW2=400,640,480
RADIO2=2003 CHECK_BOX=2005 SLIDER=2007 SLIDER_ON=2010 FIRST_SLOT=1010
cat >>"$IN" <<LINES
1300 key down
1500 key down
1700 key up
1800 key return
4500 click $TEXT
6000 click $TEXT
7000 move $SECOND
7300 click $SECOND
8800 wheel 120 $TEXT
9100 key up
9400 key down
9700 key end
10300 click $TEXT
11500 click $TEXT
25500 command 32803
26100 command 32803
26500 command 32774
26800 control tab 2
26900 control click $((FIRST_SLOT + 4))
27000 control click 1
27100 control click 2
27500 command 32775
27700 control pos 1039 128
27900 control tab 1
28000 control click $RADIO2
28100 control click $CHECK_BOX
28200 control click $SLIDER_ON
28300 control pos $SLIDER 7
28800 control click 1
29500 click $TEXT
31500 command 32773
31700 control tab 2
31800 control click $((FIRST_SLOT + 4))
31900 control click 1
33500 command 32774
34000 click $TEXT
35800 rclick 320 240
36000 key end
36100 key return
LINES
shot 400 fading
shot 1300 title
shot 3900 wait
shot 5500 page
shot 6800 choice
shot 8500 route
for t in 9000 9250 9500 9750; do shot $t log$t; done
shot 12000 caption
for t in 12700 13000 13300 13600; do shot $t anim$t; done
shot 20500 rule-end
shot 21000 crossing
shot 22000 last
shot 24400 auto-page
shot 25400 auto-still
shot 26000 auto-next
shot 26400 before-save
shot 29000 end
shot 29300 end-later
shot 31000 title-after-end
shot 33000 loaded
shot 35500 title-again
sort -n -o "$IN" "$IN"
printf 'no\n' >"$WORK/answers.txt"

headless_play "the demo's run" 120 "$WORK/err.txt" --max-ms 44000 --answers "$WORK/answers.txt" --answer yes \
  --input "$IN" --audio-out "$OUT" --midi-out "$WORK/out.mid"
said "$WORK/err.txt" '寄り道しますか？' "message box" '（いいえで先へ）' "" "$QUIT_QUESTION" "quit question"

# The checks of the frames and the save file, run in batches of the
# checker.
ITEMS=240,300,400,400
check "the title's cross-fade on its way" between -1 0 "$WORK/fading.bmp"
check "the title" screen 0 "$WORK/title.bmp" $ITEMS
[ "$(count "$WORK/title.bmp" 240,300,400,340 ffffff)" -gt 50 ] || fail "the title's first item has no text"
[ "$(count "$WORK/title.bmp" 240,360,400,400 ffffff)" -gt 50 ] || fail "the title's second item has no text"
check "the story behind the window" screen 1 "$WORK/wait.bmp" $WINDOW
check "the window's frame" window "$WORK/wait.bmp"
[ "$(count "$WORK/wait.bmp" 0,340,640,380 ff6060)" -gt 20 ] || fail "no coloured word in the first line"
[ "$(count "$WORK/wait.bmp" 0,380,640,480 ffffff)" = 0 ] || fail "the click wait shows the lines after it"
[ "$(count "$WORK/page.bmp" 0,390,640,440 ffffff)" -gt 50 ] || fail "the full page has no third line"
check "the choice's boxes over the story" screen 1 "$WORK/choice.bmp" $WINDOW
[ "$(count "$WORK/choice.bmp" 20,430,600,454 282e5a)" -gt 1000 ] || fail "the choice's second box is missing"
check "the second route" screen 3 "$WORK/route.bmp" $WINDOW
# The history: the wheel shows the page before, Up the first, Down the one
# before again, End the current page.
now=$(count "$WORK/route.bmp" $WINDOW ffffff)
before=$(count "$WORK/log9000.bmp" $WINDOW ffffff) first=$(count "$WORK/log9250.bmp" $WINDOW ffffff)
[ "$before" != "$now" ] && [ "$first" -gt "$before" ] || fail "the history's pages: $now, $before, $first white pixels"
[ "$(count "$WORK/log9500.bmp" $WINDOW ffffff)" = "$before" ] || fail "Down in the history"
[ "$(count "$WORK/log9750.bmp" $WINDOW ffffff)" = "$now" ] || fail "End in the history"
check "the route under the caption" screen 3 "$WORK/caption.bmp" $CAPTION
lines=0
for y in 60 85 110; do
  [ "$(count "$WORK/caption.bmp" 40,$y,300,$((y + 24)) ffffff)" -gt 20 ] && lines=$((lines + 1))
done
[ "$lines" = 3 ] || fail "the caption is not wrapped into three lines ($lines)"
seen=""
for t in 12700 13000 13300 13600; do
  for n in 1 2 3; do "$CHECK" anim $n "$WORK/anim$t.bmp" >/dev/null && seen="$seen $n"; done
done
echo "$seen" | grep -q 1 && echo "$seen" | grep -q 3 || fail "the animation's frames seen:$seen"
check "the rule transition's end" screen 5 "$WORK/rule-end.bmp"
check "the cross-fade with the CD track" between 5 6 "$WORK/crossing.bmp"
check "the last picture" screen 6 "$WORK/last.bmp"
# The page that ends at the message wait: its two lines; left alone it
# stands; automatic reading, switched on by the menu's item, goes on to
# the end's page without a click (a new save file holds no reading wait:
# at once).
check "the message wait's page over the last picture" screen 6 "$WORK/auto-page.bmp" $WINDOW
check "the message wait's page: its window" window "$WORK/auto-page.bmp"
check "the message wait's page: its first line" more "$WORK/auto-page.bmp" 0,$LINE1 ffffff 300
check "the message wait's page: its second line" more "$WORK/auto-page.bmp" 0,$LINE2 ffffff 300
check "the message wait's page: its two lines alone" exactly "$WORK/auto-page.bmp" 0,$BELOW2 ffffff 0
cmp -s "$WORK/auto-page.bmp" "$WORK/auto-still.bmp" || fail "the message wait's page went on without a click"
end_checks "$WORK/auto-next.bmp" "$WORK/title-after-end.bmp" $WINDOW $ITEMS 6 "$LINES"
cmp -s "$WORK/end.bmp" "$WORK/end-later.bmp" || fail "the end's page did not wait for the click"
check "the end's page after the sheets" screen 6 "$WORK/end.bmp" $WINDOW
check "the loaded slot: the end's page again" screen 6 "$WORK/loaded.bmp" $WINDOW
check "the loaded slot's window" window "$WORK/loaded.bmp"
check "the loaded slot's first line" more "$WORK/loaded.bmp" 0,$LINE1 ffffff 300
check "back to the title through SAVESYS" screen 0 "$WORK/title-again.bmp" $ITEMS

# The save file: page 2's slot 4 (file slot 24) with the route, the answer
# (No: 3) and the number, its thumbnail the screen it was saved on;
# SAVESYS's slot and the scenario's caption slot; the persistent records;
# the read marks of the four messages read; the option page's values.
sav="$game/TRENK2.SAV"
[ -f "$sav" ] || fail "no save file"
[ "$(u32 "$sav" 0)" = 5456 ] && [ "$(u32 "$sav" 4)" = 33 ] || fail "the header's counts"
# (saved at the end's page: the thumbnail is its picture without the window)
check "slot 24" slot "$sav" 24 bg:6 20=1 21=3 7=42
for s in 28 29; do [ "$(u32 "$sav" $((3344 + 64 * s)))" -ge 5456 ] || fail "slot $s not saved"; done
for s in 0 1 23 25 27; do [ "$(u32 "$sav" $((3344 + 64 * s)))" = 0 ] || fail "slot $s is used"; done
[ "$(u32 "$sav" $((3344 + 64 * 30)))" -ge 5456 ] || fail "no persistent flag record"
vars=$(u32 "$sav" $((3344 + 64 * 31)))
[ "$(od -An -tu4 -j $((vars + 4 + 4 * 0)) -N16 "$sav" | tr -s ' ' | sed 's/^ //')" = "1 1 70 1" ] ||
  fail "the option page's variables stored: $(od -An -tu4 -j $((vars + 4)) -N16 "$sav")"
marks=$(u32 "$sav" $((3344 + 64 * 32)))
[ "$marks" -ge 5456 ] || fail "no read marks"
[ "$(od -An -tu1 -j "$marks" -N1 "$sav" | tr -d ' ')" = 15 ] ||
  fail "the read marks: $(od -An -tx1 -j "$marks" -N4 "$sav")"
[ "$(i32 "$sav" $((8 + 4 * 1)))" = 1 ] || fail "the radio's option value: $(i32 "$sav" 12)"
[ "$(i32 "$sav" $((8 + 4 * 24)))" = 1 ] || fail "the check box's option value: $(i32 "$sav" $((8 + 96)))"
[ "$(i32 "$sav" $((8 + 4 * 48)))" = $((70 + 65536)) ] || fail "the slider's option value: $(i32 "$sav" $((8 + 192)))"
user=$(tr -d '\r' <"$game/TRENK2.SUF" | sed -n 's/^UserSetup=//p')
IFS=, read -r _ _ _ _ _ _ music _ <<<"$user"
[ "$music" = 128 ] || fail "the setup file's user line: $user"

# The mix: each music alone in its band, the CD track after its fade-in,
# silence after its fade-out, CD track 3 under op 94, the two effects.
heard 13.8 14.8 300 || fail "the streamed PCM music not heard"
quiet 13.8 14.8 600 || fail "the ADPCM music heard with the PCM music"
heard 15.3 16.3 600 || fail "the ADPCM music not heard"
quiet 15.3 16.3 300 || fail "the PCM music heard with the ADPCM music"
cd=$(sox "$OUT" -n trim 17.3 =18.0 sinc 500-1600 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
awk -v l="$cd" 'BEGIN { exit !(l > 0.03) }' || fail "CD track 2 after its fade-in: $cd"
adpcm=$(sox "$OUT" -n trim 17.3 =18.0 sinc 580-620 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
awk -v l="$adpcm" 'BEGIN { exit !(l < 0.01) }' || fail "the ADPCM music heard under the CD: $adpcm"
HEARD=0.0001 heard 19.0 19.5 1200 && fail "anything after the CD's fade-out"
heard 21.7 22.4 1200 || fail "CD track 3 not heard after op 94"
heard 22.2 22.6 2000 || fail "the first set's effect not heard"
heard 23.0 23.4 2800 || fail "the second set's effect not heard"
quiet 23.0 23.4 2000 || fail "the first set's effect heard after op 240"
"$TIMES" "$WORK/out.mid" >"$WORK/notes.txt" || fail "the MIDI recording does not read"
for k in 60 64 67 72; do awk -v k=$k '$2 == k' "$WORK/notes.txt" | grep -q . || fail "the song's key $k not played"; done

# A second run loads the slot from the title through the sheet (the end's
# page again); then, LOAD having set op 55's switch 18, the menu's load
# queues LOADSYS, which runs once a click has ended the page's wait: its
# load sheet (op 229) loads SAVESYS's slot (the end's page).
cat >"$WORK/again.txt" <<LINES
1500 command 32773
1700 control tab 2
1800 control click $((FIRST_SLOT + 4))
1900 control click 1
2800 shot $WORK/loaded-again.bmp
3000 command 32773
3100 click $TEXT
3300 shot $WORK/loadsys-sheet.bmp
3400 control tab 2
3500 control click $((FIRST_SLOT + 9))
3600 control click 1
4400 shot $WORK/loadsys-loaded.bmp
4600 rclick 320 240
4800 key end
4900 key return
LINES
headless_play "the second run" 60 "$WORK/err2.txt" --max-ms 10000 --answer yes --input "$WORK/again.txt"
check "the slot loaded from the title: the end's page" screen 6 "$WORK/loaded-again.bmp" $WINDOW
check "the slot loaded from the title: its first line" more "$WORK/loaded-again.bmp" 0,$LINE1 ffffff 300
[ "$(count "$WORK/loadsys-sheet.bmp" 200,200,440,280 c0c0c0)" -gt 5000 ] || fail "LOADSYS showed no load sheet"
check "SAVESYS's slot loaded by LOADSYS's sheet: the end's page" screen 6 "$WORK/loadsys-loaded.bmp" $WINDOW
check "SAVESYS's slot loaded by LOADSYS's sheet: its first line" more "$WORK/loadsys-loaded.bmp" 0,$LINE1 ffffff 300
# A third run: the menu's read-text skip passes the messages the first run
# read (the save file's read marks, op 167) up to the choice, no click given.
printf '1300 key down\n1500 key return\n2000 command 32811\n4200 shot %s\n4400 rclick 320 240\n4600 key end\n4700 key return\n' \
  "$WORK/read-skip.bmp" >"$WORK/read-skip.txt"
headless_play "the read-skip run" 60 "$WORK/err4.txt" --max-ms 10000 --answer yes --input "$WORK/read-skip.txt"
check "the choice reached by read-text skip" screen 1 "$WORK/read-skip.bmp" $WINDOW
[ "$(count "$WORK/read-skip.bmp" 20,430,600,454 282e5a)" -gt 1000 ] || fail "read-text skip did not pass the read messages"
# A fourth takes the title's second item by the keys (the first Down lights
# the first item, the second moves to the next): the game ends.
printf '1300 key down\n1500 key down\n1700 key return\n5000 shot %s\n' "$WORK/after-end.bmp" >"$WORK/quit.txt"
headless_play "the title's second item" 60 "$WORK/err3.txt" --max-ms 10000 --input "$WORK/quit.txt"
[ -e "$WORK/after-end.bmp" ] && fail "Down and Enter on the title did not end the game"
finish
