# SORBE's demo game played on `sorbe --headless` from one input script, as a
# player would, through what it can show so far: START reads the persistent
# flags and goes on to TITLE, whose picture cross-fades in over black, with a
# voice the script waits for; text popup 0 types the speaker's name (code
# 0x04), a coloured character and a number, waits for a click with its wait
# icon, fills its page and waits again; the item popup's grid asks for a
# choice, whose third item takes the second route with an effect; a sprite
# animation plays over it; a rule transition brings the last background, a
# shake follows; op 145 plays the numbered wave "M01.WAV", then the music
# streams by op 112 and plays on while the program has lost the focus; the
# flag stored by ops 49 and 56 is in "SORBE.SAV"; the menu's SAVE writes
# page 2's slot 4 through the sheet; the settings sheet turns the music
# down (written back to "SORBE.SUF") and ticks the script's option page;
# the middle button hides and shows the windows; LOAD brings the slot back
# (LOAD shows the loaded route's background with the music and pages);
# message skip passes pages, read-message skip does not, automatic mode
# lets them go on by themselves;
# the menu hides and shows the windows and switches window mode twice;
# back to the title, the movie (op 243) is cut by a click; the popup
# menu's quit, answered yes, ends the run. While the focus is lost the
# looping effect and the voice are silent, the music plays on. A second run
# sees the flag: the title's second picture fades in after the movie.
# Checked: the frames at chosen moments against the demo's own pictures
# (sorbe_demo_check), probes where text is drawn, the whole save file byte
# for byte, the setup file's music level, the voice, the
# effect, the wave and the music in the mix, exit status 0 and no other
# message than the questions of the quit and of back to the title.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 sorbe_demo_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
DEMO="$3"
CHECK="$4"
game="$WORK/game"
cp -r "$DEMO" "$game" || fail "no demo folder at $DEMO"

# Places on the screen (tools/demo/sorbe_demo.h): the text popup, the
# third item's cell, the middle.
TEXT="320 380" ITEM="304 230" MIDDLE="320 240"
# The option page's check box: the control after its group's box; its
# slider, after the second group's box; the data sheet's first slot button.
OPTION_CHECK=2002 OPTION_SLIDER=2004 FIRST_SLOT=1010
# The scenes after the shake start S ms later than the first of them, the
# numbered wave, did when the demo had no more; every moment from there on
# is written S + the moment it had then.
S=0
late() { awk -v s="$S" -v t="$1" 'BEGIN { printf "%.3f", t + s / 1000 }'; }
# The moments of the sprite's frames and of the shake.
SPRITE="6300 6317 6334 6351 6368 6385 6402" SHAKE="8550 8600 8650"
source "$HERE/sorbe_demo_system.sh"  # system_side_checks, system_side_sounds
IN="$WORK/input.txt"
shot() { echo "$1 shot $WORK/$2.bmp" >>"$IN"; }
# menu T KEYS [SHOT]: at S + T the popup menu by a right click, its shot
# as menu-SHOT a moment later when asked, then the keys 100 ms later, 30
# ms apart.
menu() {
  local t=$((S + $1)) k
  echo "$t rclick $MIDDLE"
  if [ -n "${3:-}" ]; then echo "$((t + 50)) shot $WORK/menu-$3.bmp"; fi
  t=$((t + 100))
  for k in $2; do
    echo "$t key $k"
    t=$((t + 30))
  done
}
{
  echo "4700 click $TEXT"     # the click wait
  echo "5300 click $TEXT"     # the full page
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
  # LOAD of that slot: the third tab, page 2 (slot 4 chosen), OK.
  echo "$((S + 14300)) command 32773"
  echo "$((S + 14600)) control tab 2"
  echo "$((S + 14800)) control click 1"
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
  echo "$((S + 17600)) click $TEXT"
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
  echo "$((S + 26000)) click $MIDDLE"
  echo "$((S + 26900)) rclick $MIDDLE" # the popup menu
  echo "$((S + 27100)) key end"        # its last item, quit
  echo "$((S + 27200)) key return"
} >"$IN"
shot 250 fading
shot 2200 title
shot 4650 wait
shot 5200 page
shot 5700 items
for t in $SPRITE; do shot $t sprite$t; done
shot 6700 route
shot 7200 ruling
for t in $SHAKE; do shot $t shaking$t; done
shot 8200 last
shot $((S + 9900)) after-shake
shot $((S + 13600)) hidden
shot $((S + 14000)) shown
shot $((S + 15450)) loaded
shot $((S + 16000)) skipping
shot $((S + 16550)) skip-off
shot $((S + 17100)) read-skip
shot $((S + 19000)) auto
shot $((S + 20500)) auto-next
shot $((S + 22550)) menu-hidden
shot $((S + 23050)) menu-shown
shot $((S + 23500)) full-screen
shot $((S + 23900)) windowed
shot $((S + 25700)) movie-first
shot $((S + 26200)) cut
sort -n -o "$IN" "$IN"

timeout 120 "$PROG" --headless --max-ms $((S + 30000)) --answer yes --input "$IN" --audio-out "$WORK/out.wav" "$game" \
  2>"$WORK/err.txt"
expect_status 0 $? "the demo's run"
grep -v -q 'ゲームを終了します。よろしいですか？\|タイトルに戻ります。よろしいですか？' "$WORK/err.txt" &&
  fail "unexpected output: $(cat "$WORK/err.txt")"
grep -q 'タイトルに戻ります。よろしいですか？' "$WORK/err.txt" || fail "no question before the title"
grep -q 'ゲームを終了します。よろしいですか？' "$WORK/err.txt" || fail "no quit question"

check() {  # check WHAT ARGS...: the checker's verdict
  local out
  out=$("$CHECK" "${@:2}") || fail "$1: $out"
}
check "the title's cross-fade on its way" between -1 0 "$WORK/fading.bmp"
check "the title after its cross-fade" screen 0 "$WORK/title.bmp"
check "the text popup at its click wait" text "$WORK/wait.bmp" 1
check "the text popup's full page" text "$WORK/page.bmp" 2
check "the story behind the text popup" screen 2 "$WORK/page.bmp" 170,330,470,430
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
check "the shake's end" screen 5 "$WORK/after-shake.bmp" 0,0,64,32
check "the loaded game's route (the sprite left out)" screen 4 "$WORK/loaded.bmp" 0,0,64,32 170,330,470,430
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
loud "the numbered wave (440 Hz)" "$(late 9.2)" "$(late 9.8)" sinc 400-480
loud "the music" "$(late 10.5)" "$(late 10.7)"
loud "the music while the program has lost the focus" "$(late 10.75)" "$(late 11.15)"
loud "the music after the focus came back" "$(late 11.25)" "$(late 11.6)"
# After the load the music plays on at the quarter the settings left.
awk -v l="$(rms "$(late 15)" "$(late 15.4)")" 'BEGIN { exit !(l > 0.006) }' ||
  fail "the music after the load not heard: $(rms "$(late 15)" "$(late 15.4)")"
# The music slider at a quarter: the music softer at once (below 1 kHz,
# where the looping effect and the voice are not), its level in the setup
# file's user line (its seventh field).
before=$(rms "$(late 11.25)" "$(late 11.55)" sinc -1000) after=$(rms "$(late 13.2)" "$(late 13.38)" sinc -1000)
awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > 0.002 && b < a * 0.6) }' ||
  fail "the music at a quarter is not softer: $before then $after"
user=$(tr -d '\r' <"$game/SORBE.SUF" | sed -n 's/^UserSetup=//p')
[ "$(echo "$user" | cut -d, -f7)" = 64 ] || fail "the setup file's user line: $user"
system_side_sounds

# A second play sees the flag: the title's second picture.
printf '2000 shot %s\n3800 shot %s\n4100 rclick 320 240\n4300 key end\n4400 key return\n' "$WORK/movie.bmp" \
  "$WORK/again.bmp" >"$WORK/again.txt"
timeout 120 "$PROG" --headless --max-ms 20000 --answer yes --input "$WORK/again.txt" "$game" 2>"$WORK/err2.txt"
expect_status 0 $? "the second run"
check "the movie a later play shows" near "$WORK/movie.bmp" 320 100 2a6fb0 8
check "the title after a first play" screen 1 "$WORK/again.bmp"
finish
