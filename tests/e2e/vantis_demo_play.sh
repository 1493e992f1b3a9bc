# VANTIS's demo game played on `vantis --headless` from one input script, as
# a player would: the title cross-faded in over black, its buttons' names
# written on it, its START GAME area clicked (op 133); text popup 0 types
# the speaker's name (code 0x04) and waits with its wait icon; a voice
# waited for (op 119 mode 0), one played on (mode 1) and waited for at the
# page's end (op 122); text popup 1 at its
# own place types its one-byte coded line, then anchored to popup 0 (op 47)
# and shown again (op 46) stands on popup 0's place, where it stays when the
# middle button hides and shows the windows; the item popup's third item
# takes the second route; the streamed music loops under a page (silent
# while the program has lost the focus), is faded out by op 114, the MIDI song
# follows; a waited effect and a looping one; the ".GAD" animation over the
# route; a rule transition; op 85's fade to its colour and the cross-fade
# back; the last page, where the MIDI song falls silent while the program
# has lost the focus, the popup menu's script item runs "PPMENU1", SAVE
# writes file slot 12 through the sheet, the settings sheet turns the
# music down (written back to "VANTIS.SUF") and ticks the option page's
# box; a movie cut by a click, one played to its end (two frames of each
# against FFmpeg's decode of the file); the music again, the
# demo's end (the page that says so and what the menu offers), a click
# back to the title, the menu's quit answered yes.
# Checked: frames at chosen moments against the demo's own pictures
# (vantis_demo_check), probes where text is drawn, the save file's slot,
# thumbnail and persistent flags, the setup file's music level, the sounds
# at their moments in --audio-out, the song's notes in --midi-out, exit
# status 0. A second run loads the slot from the title's CONTINUE (op 229's
# load sheet) and reaches LOAD's page; its input stops in the middle of a
# movie and the run ends with status 0 at --max-ms.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 vantis_demo_check,
#   $5 movie_frame_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, $game, $IN and the play's steps
source "$HERE/movie_lib.sh"
FRAMES="$5"
NOTES="$(dirname "$PROG")/midi_note_times"
# A first play: no save file a player may have left in the build's folder.
demo_game VANTIS.SAV

# Places (tools/demo/vantis_demo.h): the title's areas, the story's picture
# above the popups, text popup 1 on its anchor, the item popup's third
# item, the popup menu's first item (the menu opens at the screen's top).
START="320 320" CONTINUE="320 380" PICTURE="320 200" ANCHORED="200 350" ITEM="332 210" SCRIPT_ITEM="370 12"
# The settings sheet's music slider, the option page's check box; the data
# sheet's first slot button.
MUSIC_SLIDER=1039 OPTION_CHECK=2002 FIRST_SLOT=1010
# The moment the save sheet's OK writes the slot (the save's time).
S_OK=23500
cat >"$IN" <<EOF
2500 click $START
4500 click $PICTURE
6000 click $PICTURE
7500 click $PICTURE
8000 down middle $PICTURE
8001 up middle $PICTURE
8400 down middle $PICTURE
8401 up middle $PICTURE
9000 click $ANCHORED
9500 move $ITEM
9600 click $ITEM
11000 focus lost
11500 focus gained
12000 click $PICTURE
20900 focus lost
21400 focus gained
21500 rclick $PICTURE
21700 click $SCRIPT_ITEM
22800 command 32774
23100 control tab 4
23300 control click $((FIRST_SLOT + 2))
$S_OK control click 1
23700 control click 2
24000 command 32775
24200 control pos $MUSIC_SLIDER 64
24300 control tab 1
24400 control click $OPTION_CHECK
24500 control click 1
24900 click $PICTURE
25600 click $PICTURE
35000 click $PICTURE
36400 rclick $PICTURE
36600 key end
36700 key return
EOF
shot 300 fading
shot 1500 title
shot 4300 wait
shot 5900 voice-page
shot 7200 second
shot 7800 anchored
shot 8200 hidden
shot 8800 shown
shot 9400 items
shot 10200 route
for t in 15300 15500 15700 15900; do shot $t anim$t; done
shot 16900 ruling
shot 17400 last
shot 18600 fading-colour
shot 19200 colour
shot 19800 fading-back
shot 20800 last-page
shot 22700 saved-screen
shot 25300 movie-first
shot 26600 movie-second
# The first movie starts at 24980, the second at 25650: two frames of each.
shot 25100 movie-first-a
shot 25500 movie-first-b
shot 25900 movie-second-a
shot 27200 movie-second-b
shot 28200 after-movies
shot 34800 end
shot 36200 title-again
sort -n -o "$IN" "$IN"

headless_play "the demo's run" 120 "$WORK/err.txt" --max-ms 39000 --answer yes --input "$IN" \
  --audio-out "$WORK/out.wav" --midi-out "$WORK/out.mid"
said "$WORK/err.txt" "$QUIT_QUESTION" "quit question"

# The checks of the shots and the save file, run in batches of the
# checker.
more() {  # more WHAT MIN SHOT RECT COLOUR: at least MIN pixels of the colour
  local n
  n=$(count "${@:3}")
  [ "${n:-0}" -ge "$2" ] || fail "$1: $n pixels of ${*: -1}"
}
none() {  # none WHAT SHOT RECT COLOUR
  local n
  n=$(count "${@:2}")
  [ "${n:-1}" = 0 ] || fail "$1: $n pixels of ${*: -1}"
}
check "the title's cross-fade on its way" between -1 0 "$WORK/fading.bmp"
# The title's buttons carry their names (op 91's text).
BUTTONS="220,300,420,340 220,360,420,400"
check "the title with its areas" screen 0 "$WORK/title.bmp" $BUTTONS
for b in $BUTTONS; do more "a title button's name" 30 "$WORK/title.bmp" $b 102030; done
# Text popup 0 (120, 330, 400 x 120) over the story: the speaker's name in
# its colour on the first line, the lines under it, the wait icon.
TEXT=120,330,520,450 NAME=136,348,200,364
check "text popup 0 at its place" popup 0 "$WORK/wait.bmp" 120 330
check "the story behind text popup 0" screen 1 "$WORK/wait.bmp" $TEXT
more "the speaker's name" 20 "$WORK/wait.bmp" $NAME ff6060
more "the first page's lines" 20 "$WORK/wait.bmp" 136,368,520,420 ffffff
check "the wait icon at the first page" icon "$WORK/wait.bmp"
none "the speaker's name on the voice's page" "$WORK/voice-page.bmp" $NAME ff6060
more "the voice's page" 20 "$WORK/voice-page.bmp" 136,340,300,370 ffffff
# Text popup 1 (240 x 60): at its own place, then on popup 0's.
check "text popup 1 at its own place" popup 1 "$WORK/second.bmp" 20 20
more "text popup 1's one-byte coded line" 40 "$WORK/second.bmp" 20,20,260,80 ffe040
check "text popup 1 on its anchor (op 46)" popup 1 "$WORK/anchored.bmp" 120 330
check "nothing left at text popup 1's own place" screen 1 "$WORK/anchored.bmp" $TEXT
check "the middle button hid the windows" screen 1 "$WORK/hidden.bmp"
check "text popup 1 on its anchor after the windows came back" popup 1 "$WORK/shown.bmp" 120 330
check "the item popup" items "$WORK/items.bmp"
check "the second route under the music's page" screen 3 "$WORK/route.bmp" $TEXT
# The animation (48 x 48 at 560, 40): more than one of its frames seen.
seen=""
for t in 15300 15500 15700 15900; do
  f=$("$CHECK" anim "$WORK/anim$t.bmp") || { fail "the animation at $t ms: $f"; continue; }
  case " $seen " in *" $f "*) ;; *) seen="$seen $f" ;; esac
  check "the route under the animation at $t ms" screen 3 "$WORK/anim$t.bmp" 560,40,608,88
done
[ "$(echo "$seen" | wc -w)" -ge 4 ] || fail "the animation does not change (frames:$seen)"
check "the rule transition on its way" rule 3 4 "$WORK/ruling.bmp"
check "the rule transition's end" screen 4 "$WORK/last.bmp" 560,40,608,88
check "op 85's fade on its way" between 4 -2 "$WORK/fading-colour.bmp"
check "op 85's colour" screen -2 "$WORK/colour.bmp"
check "the cross-fade back on its way" between -2 4 "$WORK/fading-back.bmp"
check "the last page's picture" screen 4 "$WORK/last-page.bmp" $TEXT
check "the first movie in its rectangle" near "$WORK/movie-first.bmp" 320 150 2a6fb0 8
check "the picture around the first movie, no popup over it" screen 4 "$WORK/movie-first.bmp" 160,120,480,360
check "the second movie over the screen" near "$WORK/movie-second.bmp" 40 40 2a6fb0 8
movie_frames "$FRAMES" "$game/XMOVIE.AVI" 160,120,320,240 "$WORK/movie-first-a.bmp" 120 "$WORK/movie-first-b.bmp" 520
movie_frames "$FRAMES" "$game/XMOVIE.AVI" 0,0,640,480 "$WORK/movie-second-a.bmp" 250 "$WORK/movie-second-b.bmp" 1550
check "the picture after the movies" screen 4 "$WORK/after-movies.bmp" $TEXT
# The demo's end, reached by clicks alone: text popup 0's page of three
# white lines (each a line's characters from the left margin), nothing
# under them but the wait icon; a click on the picture: the title.
check "the picture behind the end's page" screen 4 "$WORK/end.bmp" $TEXT
check "the end's page" popup 0 "$WORK/end.bmp" 120 330
row=344
for chars in 23 21 19; do
  n=$("$CHECK" count "$WORK/end.bmp" 136,$row,$((136 + 16 * chars)),$((row + 20)) ffffff)
  after=$("$CHECK" count "$WORK/end.bmp" $((136 + 16 * chars)),$row,504,$((row + 20)) ffffff)
  [ "$n" -gt $((16 * chars)) ] && [ "$after" = 0 ] ||
    fail "the end's line at row $row: $n white pixels in its $chars characters' place, $after after them"
  row=$((row + 20))
done
[ "$("$CHECK" count "$WORK/end.bmp" 120,$row,520,450 ffffff)" = 0 ] || fail "white under the end's lines"
check "the wait icon on the end's page" icon "$WORK/end.bmp"
check "back to the title" screen 0 "$WORK/title-again.bmp" $BUTTONS

# The save: file slot 12 alone, the pick, the route, the script item's
# variable, the option box still clear; the persistent flags the story
# stored; the whole file, its thumbnail the picture's 4 x 4 averages (the
# popups are windows over it).
sav="$game/VANTIS.SAV"
check "the saved slot" slot "$sav" 12 10=2 31=2 40=1 60=0
check "the picture saved" screen 4 "$WORK/saved-screen.bmp" $TEXT
check "the stored flag" flags "$sav"
# The whole file, byte for byte, saved when OK was clicked.
check "the save file" savefile "$sav" 12 $((S_OK)) 4
user=$(tr -d '\r' <"$game/VANTIS.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$user" | cut -d, -f7)" = 64 ] || fail "the setup file's music level: $user"

# The mix: the voices, the music (220 Hz) and its silence while the focus
# is lost, the effects (1200 and 660 Hz), the movies' tone (660 Hz).
rms() {  # rms FROM TO [FILTER...]
  sox "$WORK/out.wav" -n trim "$1" "=$2" "${@:3}" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
loud() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l > 0.02) }' || fail "$1 not heard: $(rms "${@:2}")"; }
# The movies play at the music's volume, which the settings turned to a quarter.
soft() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l > 0.004) }' || fail "$1 not heard: $(rms "${@:2}")"; }
quiet() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l < 0.002) }' || fail "$1 heard: $(rms "${@:2}")"; }
quiet "anything on the title" 0.2 2.4
quiet "anything on the first page" 2.6 4.4
loud "the voice waited for (550 Hz)" 4.7 5.2 sinc 500-600
loud "the voice played on (770 Hz)" 5.7 6.3 sinc 720-820
loud "the streamed music (220 Hz)" 10.2 10.9 sinc 180-260
quiet "the streamed music while the focus is lost" 11.1 11.4
loud "the streamed music with the focus back" 11.7 12.2 sinc 180-260
loud "the waited effect (1200 Hz)" 13.65 13.85 sinc 1100-1300
loud "the looping effect (660 Hz)" 14.0 14.8 sinc 600-720
soft "the first movie's tone (660 Hz)" 25.1 25.4 sinc 600-720
soft "the streamed music after the movies" 28.0 28.5 sinc 180-260
"$NOTES" "$WORK/out.mid" >"$WORK/notes.txt" || fail "the MIDI recording does not read"
[ "$(awk '{ print $2 }' "$WORK/notes.txt" | sort -u | tr '\n' ' ')" = "60 64 67 " ] ||
  fail "the song's notes: $(head -5 "$WORK/notes.txt")"
# The song's notes while it plays, none while the program has lost the
# focus at the last page.
notes() { awk -v a="$1" -v b="$2" '$1 >= a && $1 < b' "$WORK/notes.txt" | wc -l; }
[ "$(notes 15000 20800)" -gt 10 ] || fail "the song while it plays: $(notes 15000 20800) notes"
[ "$(notes 21000 21400)" = 0 ] || fail "the song while the focus is lost: $(notes 21000 21400) notes"
[ "$(notes 21500 23000)" -gt 2 ] || fail "the song with the focus back: $(notes 21500 23000) notes"

# A second play loads slot 12 from the title's CONTINUE (the load sheet's
# second page, OK): LOAD shows the route with its page. A click there
# starts the first movie, and the input stops in its middle: the run ends
# at --max-ms with status 0.
cat >"$WORK/again.txt" <<EOF
1500 click $CONTINUE
1800 control tab 1
2000 control click $((FIRST_SLOT + 2))
2200 control click 1
3600 shot $WORK/loaded.bmp
3800 click $PICTURE
4400 shot $WORK/movie-again.bmp
EOF
headless_play "the second run, ended in a movie" 120 "$WORK/err2.txt" --max-ms 4600 --input "$WORK/again.txt"
said "$WORK/err2.txt"
check "the route loaded from the title" screen 3 "$WORK/loaded.bmp" $TEXT
check "text popup 0 after a load from the title" popup 0 "$WORK/loaded.bmp" 120 330
check "the movie after the load" near "$WORK/movie-again.bmp" 320 150 2a6fb0 8
finish
