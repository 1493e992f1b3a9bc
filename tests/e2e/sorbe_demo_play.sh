# SORBE's demo game played on `sorbe --headless` from one input script, as a
# player would, through what it can show so far: START reads the persistent
# flags and goes on to TITLE, whose picture cross-fades in over black, with a
# voice the script waits for; text popup 0 types the speaker's name (code
# 0x04), a coloured character and a number, waits for a click with its wait
# icon, fills its page and waits again, and waits on its last character on
# the next page; the item popup's grid asks for a
# choice, whose third item takes the second route with an effect; a sprite
# animation plays over it; a rule transition brings the last background, a
# shake follows; the story scenes: a timed scroll view over a background
# larger than the screen, text popup 1 placed and framed by the script
# typing text coded with the one-byte table, whose text code starts a sprite
# (the opaque definition of its own ".GAD") while a looping effect plays,
# the sprite's bound variable tested by the scenario, a choice in text popup
# 1's selection mode picking the next background, and the backlog opened by
# the wheel over text popup 0's messages, paged and closed; op 145 plays
# the numbered wave "M01.WAV", then the music streams by op 112 and plays on while the program has lost the focus; the
# flag stored by ops 49 and 56 is in "SORBE.SAV"; the menu's SAVE writes
# page 2's slot 4 through the sheet; the settings sheet turns the music
# down (written back to "SORBE.SUF") and ticks the script's option page;
# the middle button hides and shows the windows over the demo's end, text
# popup 0's page that says so, which a click leaves for the title (the
# movie first, the flag being set); LOAD there brings the slot back
# (LOAD shows the loaded route's background with the music and pages);
# message skip passes pages, read-message skip does not, automatic mode
# lets them go on by themselves;
# the menu hides and shows the windows and switches window mode twice;
# back to the title, the movie (op 243) is cut by a click; the popup
# menu's quit, answered yes, ends the run. While the focus is lost the
# looping effect and the voice are silent, the music plays on. A second run
# sees the flag: the title's second picture fades in after the movie (two
# of its frames against FFmpeg's decode of the file); a
# load from the title shows the slot's route and text popup 0's first page,
# whose pages clicks pass to LOAD's end, the same page, and a click on it
# goes back to the title.
# Checked: the frames at chosen moments against the demo's own pictures
# (sorbe_demo_check), probes where text is drawn, the whole save file byte
# for byte, the setup file's music level, the voice, the
# effect, the wave and the music in the mix, exit status 0 and no other
# message than the questions of the quit and of back to the title.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 sorbe_demo_check,
#   $5 movie_frame_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, $game, $IN and the play's steps
source "$HERE/movie_lib.sh"
FRAMES="$5"
# A first play: no save file a player may have left in the build's folder.
demo_game SORBE.SAV

# Places on the screen (tools/demo/sorbe_demo.h): the text popup, the
# third item's cell, the middle.
TEXT="320 380" ITEM="304 230" MIDDLE="320 240"
# The option page's check box: the control after its group's box; its
# slider, after the second group's box; the data sheet's first slot button.
OPTION_CHECK=2002 OPTION_SLIDER=2004 FIRST_SLOT=1010
# The scenes after the shake start S ms later than the first of them, the
# numbered wave, did when the demo had no more; every moment from there on
# is written S + the moment it had then.
S=7000
late() { awk -v s="$S" -v t="$1" 'BEGIN { printf "%.3f", t + s / 1000 }'; }
# The moments of the sprite's frames and of the shake.
SPRITE="6300 6317 6334 6351 6368 6385 6402" SHAKE="8550 8600 8650"
source "$HERE/sorbe_demo_system.sh"  # system_side_checks, system_side_sounds
# The first play's end: text popup 0's page waits for a click, which goes
# back to the title; LOAD from there. Every moment after it is written R +
# the moment it had when the last wait never ended, L later than then.
L=5800 R=$((S + 5800))
later() { awk -v s="$R" -v t="$1" 'BEGIN { printf "%.3f", t + s / 1000 }'; }
# menu T KEYS [SHOT]: at R + T the popup menu by a right click, its shot
# as menu-SHOT a moment later when asked, then the keys 100 ms later, 30
# ms apart.
menu() {
  local t=$((R + $1)) k
  echo "$t rclick $MIDDLE"
  if [ -n "${3:-}" ]; then echo "$((t + 50)) shot $WORK/menu-$3.bmp"; fi
  t=$((t + 100))
  for k in $2; do
    echo "$t key $k"
    t=$((t + 30))
  done
}

# The story scenes start at A, when the shake's wait ends, and take S
# (kScenesMs, tools/demo/sorbe_demo_scenes.h): the scroll view (1200 ms),
# text popup 1 with its sprite and the looping effect until the click at
# A + 2800, its choice (the second item), text popup 0's messages of 1 to 4
# squares and the backlog over them, closed before the click at A + 6100
# that ends them.
A=9260
FRAMED="200 90" SECOND="200 110"
: >"$IN"
for t in 300 700; do shot $((A + t)) scroll$t; done
for t in 1300 1450; do shot $((A + t)) scenesprite$t; done
shot $((A + 2600)) framed
shot $((A + 3200)) choice
shot $((A + 3500)) picked
shot $((A + 4700)) message
{
  echo "$((A + 2800)) click $FRAMED"  # the framed popup's click wait
  echo "$((A + 3100)) move $SECOND"
  echo "$((A + 3300)) click $SECOND"  # the choice: the second item
  for t in 3800 4100 4400; do echo "$((A + t)) click $TEXT"; done
  echo "$((A + 4800)) wheel 120 $TEXT" # over the popup: the backlog at its newest page
  echo "$((A + 5000)) key pageup"
  echo "$((A + 5200)) key pageup"
  echo "$((A + 5400)) click $TEXT"    # a page on
  echo "$((A + 5600)) click $TEXT"    # the newest page again
  echo "$((A + 5800)) click $TEXT"    # on the last page: closed
  echo "$((A + 6100)) click $TEXT"    # the last message's wait
} >>"$IN"
for t in 4900 5100 5300 5500 5700 5900; do shot $((A + t)) log$t; done
shot $((A + 6500)) scenes-end
{
  echo "4700 click $TEXT"     # the click wait
  echo "5300 click $TEXT"     # the full page
  echo "5500 click $TEXT"     # the last character's wait on the next page
  echo "5800 move $ITEM"
  echo "5900 click $ITEM"     # the choice: the second route
  echo "$((S + 10700)) focus lost"     # the streamed music plays on
  echo "$((S + 11200)) focus gained"
  # SAVE into page 2, slot 4 through the sheet by control id: its sixth
  # tab (the third of the save pages, after the load pages a save file
  # brings), its fifth slot button, OK.
  echo "$((S + 11600)) command 32774"
  echo "$((S + 11900)) control tab 5"
  echo "$((S + 12100)) control click $((FIRST_SLOT + 4))"
  echo "$((S + 12300)) control click 1"
  # The settings sheet (Properties): the music slider at a quarter; the
  # script's option page (the second tab), its check box ticked and its
  # slider at its fourth position of five; OK.
  echo "$((S + 12600)) command 32775"
  echo "$((S + 12800)) control pos 1039 64"
  echo "$((S + 12900)) control tab 1"
  echo "$((S + 13000)) control click $OPTION_CHECK"
  echo "$((S + 13050)) control pos $OPTION_SLIDER 3"
  echo "$((S + 13100)) control click 1"
  # The middle button hides the windows, and shows them again.
  echo "$((S + 13400)) down middle $MIDDLE"
  echo "$((S + 13401)) up middle $MIDDLE"
  echo "$((S + 13800)) down middle $MIDDLE"
  echo "$((S + 13801)) up middle $MIDDLE"
  # A click on the end's page: the title (the flag set, so the second
  # title picture after the movie). LOAD of that slot there: the third
  # tab, page 2 (slot 4 chosen), OK.
  echo "$((S + 16000)) click $TEXT"
  echo "$((R + 14300)) command 32773"
  echo "$((R + 14600)) control tab 2"
  echo "$((R + 14800)) control click 1"
  # LOAD's pages, through the popup menu (right click) and its items'
  # letters: message skip on (M) passes them a pause apart, off again the
  # next one waits. Read-message skip (F) on and off: that page (never
  # read before) goes on waiting.
  menu 15500 m plain
  menu 16100 m skip
  menu 16700 f
  menu 17300 f read
  # A click, and in the pause after it automatic mode on (the eighth item,
  # its text without a letter): the next pages go on by themselves, as the
  # scenario asks the mode (a click in a click wait would end the mode);
  # off again.
  echo "$((R + 17600)) click $TEXT"
  AUTO="home down down down down down down down return"
  menu 17650 "$AUTO"
  menu 21600 "$AUTO" auto
  # The menu's second item hides the windows, then shows them; its first,
  # window mode, twice.
  menu 22200 "home down return"
  menu 22700 "home down return"
  menu 23200 "home return"
  menu 23600 "home return" full
  # Back to the title (T, answered yes): the flag is set, so the second
  # title picture and the movie, which a click cuts.
  menu 24100 t
  echo "$((R + 26000)) click $MIDDLE"
  echo "$((R + 26900)) rclick $MIDDLE" # the popup menu
  echo "$((R + 27100)) key end"        # its last item, quit
  echo "$((R + 27200)) key return"
} >>"$IN"
shot 250 fading
shot 2200 title
shot 4650 wait
shot 5200 page
shot 5450 last-character
shot 5700 items
for t in $SPRITE; do shot $t sprite$t; done
shot 6700 route
shot 7200 ruling
for t in $SHAKE; do shot $t shaking$t; done
shot 8200 last
shot $((S + 9900)) after-shake
shot $((S + 13600)) hidden
shot $((S + 14000)) shown
shot $((S + 15900)) end
shot $((S + 18000)) end-movie
shot $((S + 19800)) end-title
shot $((R + 15450)) loaded
shot $((R + 16000)) skipping
shot $((R + 16550)) skip-off
shot $((R + 17100)) read-skip
shot $((R + 19000)) auto
shot $((R + 20500)) auto-next
shot $((R + 22550)) menu-hidden
shot $((R + 23050)) menu-shown
shot $((R + 23500)) full-screen
shot $((R + 23900)) windowed
shot $((R + 25700)) movie-first
shot $((R + 26200)) cut
sort -n -o "$IN" "$IN"

headless_play "the demo's run" 120 "$WORK/err.txt" --max-ms $((R + 30000)) --answer yes --input "$IN" \
  --audio-out "$WORK/out.wav"
said "$WORK/err.txt" "$QUIT_QUESTION" "quit question" "$TITLE_QUESTION" "question before the title"

# The checks of the shots and the save file, run in batches of the
# checker.
check "the title's cross-fade on its way" between -1 0 "$WORK/fading.bmp"
check "the title after its cross-fade" screen 0 "$WORK/title.bmp"
check "the text popup at its click wait" text "$WORK/wait.bmp" 1
check "the text popup's full page" text "$WORK/page.bmp" 2
check "the story behind the text popup" screen 2 "$WORK/page.bmp" 170,330,470,430
check "the last character on the next page" text "$WORK/last-character.bmp" 3
check "the item popup" items "$WORK/items.bmp"
# The sprite: each shot one of its frames, more than one seen.
seen=""
for t in $SPRITE; do
  f=$("$CHECK" sprite "$WORK/sprite$t.bmp") || { fail "the sprite at $t ms: $f"; continue; }
  f=${f#frame }
  case " $seen " in *" $f "*) ;; *) seen="$seen $f" ;; esac
done
[ "$(echo $seen | wc -w)" -ge 2 ] || fail "the sprite does not change (frames:$seen)"
check "the second route (the sprite left out)" screen 4 "$WORK/route.bmp" 0,0,64,32
check "the rule transition on its way" rule 4 5 "$WORK/ruling.bmp"
check "the rule transition's end" screen 5 "$WORK/last.bmp" 0,0,64,32
shaken=""
for t in $SHAKE; do
  f=$("$CHECK" shaken 5 4 "$WORK/shaking$t.bmp") && shaken="$shaken $t"
done
[ -n "$shaken" ] || fail "no shot of the shake moved the picture"
# The story scenes: the scroll view on its way, further on, at its end
# under text popup 1 (framed, its squares coded in one byte each) and the
# text's sprite, the sprite on its frames and ended on its last, the marker
# the scenario drew on its bound variable, the choice's items with the
# hovered one lit, the second item's background, then the backlog.
scroll() { "$CHECK" scrolled "$@" || fail "no view of the wide background: $("$CHECK" scrolled "$@")"; }
first=$(scroll "$WORK/scroll300.bmp") second=$(scroll "$WORK/scroll700.bmp")
echo "$first $second" | awk '{ exit !($1 > 0 && $2 > 0 && $3 > $1 && $4 > $2 && $3 < 320 && $4 < 240 &&
  ($1 * 240 - $2 * 320)^2 <= 320^2 && ($3 * 240 - $4 * 320)^2 <= 320^2) }' ||
  fail "the scroll view's offsets $first then $second are not on their way from 0 0 to 320 240"
[ "$(scroll "$WORK/framed.bmp" 40,40,360,140 500,200,532,232)" = "320 240" ] ||
  fail "the scroll view did not end at 320 240"
check "text popup 1, framed, with its one-byte coded squares" framed "$WORK/framed.bmp"
seen=""
for t in 1300 1450; do
  f=$("$CHECK" scenesprite "$WORK/scenesprite$t.bmp") || fail "the text's sprite at A + $t: $f"
  seen="$seen ${f% *}"
done
[ "$seen" = " frame 0 frame 1" ] || fail "the text's sprite showed:$seen"
[ "$("$CHECK" scenesprite "$WORK/framed.bmp")" = "frame 2 none" ] || fail "the sprite did not end on its last frame"
[ "$("$CHECK" scenesprite "$WORK/choice.bmp")" = "frame 2 ended" ] || fail "the marker of the ended sprite is missing"
check "the choice in text popup 1, the second item lit" choice "$WORK/choice.bmp" 1
check "the second item's background" screen 7 "$WORK/picked.bmp" 170,330,470,430
# The backlog: the last message (four white squares) at its click wait;
# the wheel opens the newest page (three squares), Page Up twice goes to
# the older ones, two clicks come back to the newest, the third closes it.
squares() { "$CHECK" blocks "$1" "$2" 16; }
[ "$(squares "$WORK/message.bmp" ffffff)" = 4 ] || fail "the last message is not four squares"
pages=""
for t in 4900 5100 5300 5500 5700 5900; do pages="$pages $(squares "$WORK/log$t.bmp" ffc040)"; done
[ "$pages" = " 3 2 1 2 3 0" ] || fail "the backlog's pages showed$pages squares"
[ "$(squares "$WORK/log5900.bmp" ffffff)" = 4 ] || fail "the closed backlog did not give back the message"
check "the shake's picture after the scenes" screen 5 "$WORK/scenes-end.bmp" 0,0,64,32

check "the shake's end" screen 5 "$WORK/after-shake.bmp" 0,0,64,32
check "the loaded game's route (the sprite left out)" screen 4 "$WORK/loaded.bmp" 0,0,64,32 170,330,470,430
# The first play's end, reached by clicks alone: text popup 0's page of
# three lines over the story's last picture, waiting; a click on it goes
# back to the title, whose movie the stored flag brings before the title's
# second picture.
check "the end's page" end "$WORK/end.bmp"
check "the story's last picture behind the end's page" screen 5 "$WORK/end.bmp" 170,330,470,430
check "a click on the end's page: the movie before the title" near "$WORK/end-movie.bmp" 320 100 2a6fb0 8
check "a click on the end's page: the title" screen 1 "$WORK/end-title.bmp"
check "the stored flag" flags "$game/SORBE.SAV"
# Slot 4 of page 2 is file slot 22: the pick, the route, the number.
check "the saved slot" slot "$game/SORBE.SAV" 22 10=2 31=2 7=42
system_side_checks

# The mix: the chime of the pick alone, then the music after op 112.
rms() {  # rms FROM TO [FILTER...]
  sox "$WORK/out.wav" -n trim "$1" "=$2" "${@:3}" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
loud() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l > 0.02) }' || fail "$1 not heard: $(rms "${@:2}")"; }
quiet() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l < 0.002) }' || fail "$1 heard: $(rms "${@:2}")"; }
quiet "anything before the voice" 0.2 0.9
loud "the title's voice" 1.2 2.2
quiet "anything between the voice and the pick" 2.6 5.85
loud "the pick's chime" 5.95 6.3
quiet "anything between the chime and the numbered wave" 6.7 8.4
# The scenes: nothing during the scroll view, the looping effect (0.3 s
# long) heard until the click a second and a half after it began, then
# nothing until the numbered wave.
at() { awk -v a="$A" -v t="$1" 'BEGIN { printf "%.3f", (a + t) / 1000 }'; }
quiet "anything during the scroll view" "$(at 100)" "$(at 1100)"
loud "the looping effect" "$(at 1300)" "$(at 1500)" sinc 600-720
loud "the looping effect after its fourth round" "$(at 2300)" "$(at 2750)" sinc 600-720
quiet "anything after the looping effect" "$(at 2950)" "$(late 9.1)"
loud "the numbered wave (440 Hz)" "$(late 9.2)" "$(late 9.8)" sinc 400-480
loud "the music" "$(late 10.5)" "$(late 10.7)"
loud "the music while the program has lost the focus" "$(late 10.75)" "$(late 11.15)"
loud "the music after the focus came back" "$(late 11.25)" "$(late 11.6)"
# After the load the music plays on at the quarter the settings left.
awk -v l="$(rms "$(later 15)" "$(later 15.4)")" 'BEGIN { exit !(l > 0.006) }' ||
  fail "the music after the load not heard: $(rms "$(later 15)" "$(later 15.4)")"
# The music slider at a quarter: the music softer at once (below 1 kHz,
# where the looping effect and the voice are not), its level in the setup
# file's user line (its seventh field).
before=$(rms "$(late 11.25)" "$(late 11.55)" sinc -1000) after=$(rms "$(late 13.2)" "$(late 13.38)" sinc -1000)
awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > 0.002 && b < a * 0.6) }' ||
  fail "the music at a quarter is not softer: $before then $after"
user=$(tr -d '\r' <"$game/SORBE.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$user" | cut -d, -f7)" = 64 ] || fail "the setup file's user line: $user"
system_side_sounds

# A second play sees the flag: the title's second picture. LOAD from the
# title, where the story never made text popup 0 nor the option page,
# brings the slot back with the popup on its first page, and the settings
# sheet with the option page.
{
  echo "2000 shot $WORK/movie.bmp"
  # The movie starts at 1120, after the title's fade: two of its frames.
  echo "1400 shot $WORK/movie-a.bmp"
  echo "2600 shot $WORK/movie-b.bmp"
  echo "3800 shot $WORK/again.bmp"
  echo "4100 command 32773"
  echo "4400 control tab 2"
  echo "4600 control click 1"
  echo "5600 shot $WORK/loaded-again.bmp"
  # The settings sheet has the option page after that load: its tab and
  # check box are there (the sheet cancelled).
  echo "5700 command 32775"
  echo "5900 control tab 1"
  echo "6000 control click $OPTION_CHECK"
  echo "6100 control click 2"
  # LOAD's pages by clicks, a pause apart, to the end's page; a click on
  # it, the title again.
  for t in 6400 7100 7800 8500 9200 9900; do echo "$t click $TEXT"; done
  echo "14000 shot $WORK/end-load.bmp"
  echo "14200 click $TEXT"
  echo "16200 shot $WORK/end-load-movie.bmp"
  echo "18000 shot $WORK/end-load-title.bmp"
  echo "18400 rclick 320 240"
  echo "18600 key end"
  echo "18700 key return"
} >"$WORK/again.txt"
headless_play "the second run" 120 "$WORK/err2.txt" --max-ms 25000 --answer yes --input "$WORK/again.txt"
check "the movie a later play shows" near "$WORK/movie.bmp" 320 100 2a6fb0 8
movie_frames "$FRAMES" "$game/XMOVIE.AVI" 0,0,640,480 "$WORK/movie-a.bmp" 280 "$WORK/movie-b.bmp" 1480
check "the title after a first play" screen 1 "$WORK/again.bmp"
check "the route loaded from the title" screen 4 "$WORK/loaded-again.bmp" 0,0,64,32 170,330,470,430
check "text popup 0 after a load from the title" page "$WORK/loaded-again.bmp" 1 wait
check "LOAD's end, reached by clicks" end "$WORK/end-load.bmp"
check "the route behind LOAD's end" screen 4 "$WORK/end-load.bmp" 0,0,64,32 170,330,470,430
check "a click on LOAD's end: the movie before the title" near "$WORK/end-load-movie.bmp" 320 100 2a6fb0 8
check "a click on LOAD's end: the title" screen 1 "$WORK/end-load-title.bmp"
grep -q 'no control' "$WORK/err2.txt" && fail "the settings after a load from the title: $(grep 'no control' "$WORK/err2.txt")"
finish
