# MASTOV's demo game played on `mastov --headless` from one input script,
# as a player would, through what its screens can show so far: the title
# with its fade, its start item; the scene with the music, the speaker's
# voiced page with the face and the click waits; the two-way choice (the
# town); an effect; the cross-fade, bands, strips, wipe and rule
# transitions to the CD's track; a shake; the movie, cut by a click; the
# streamed music again; the system menu opened by the right button and
# closed again; F3 in the message wait (the notice, slot 50 written after
# 2 s); the colour fade with the music; back to the title, where F4 asks
# and Enter loads the quick save (LOAD shows the town again, the colour
# fade, the title once more); the title's quit item asks the quit
# question, answered yes with Enter.
# Checked: the frames at chosen moments against the demo's own pictures
# (mastov_demo_check), slot 50 of "MASTOV.SAV", the music and the screens'
# sounds in the mix, exit status 0 and a quiet standard error.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 mastov_demo_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
DEMO="$3"
CHECK="$4"
game="$WORK/game"
cp -r "$DEMO" "$game" || fail "no demo folder at $DEMO"

# Places on the screen (tools/demo/mastov_demo.h and the screens' art).
title_item() { echo "120 $((220 + 50 * $1))"; }
MIDDLE="320 240" TOWN="100 432" YES="250 270"
IN="$WORK/input.txt"
shot() { echo "$1 shot $WORK/$2.bmp" >>"$IN"; }
{
  echo "2400 move $(title_item 0)"
  echo "2500 click $(title_item 0)"
  echo "5000 click $MIDDLE"    # the first page's click wait
  echo "6500 click $MIDDLE"    # the second page's
  echo "8000 click $MIDDLE"    # the message wait
  echo "9500 move $TOWN"
  echo "9600 click $TOWN"      # the choice: the town
  echo "11000 move $MIDDLE"
  echo "11500 click $MIDDLE"   # the route's page; the transitions follow
  echo "24500 click $MIDDLE"   # cuts the movie
  echo "26000 click $MIDDLE"   # the menu's page; then the message wait
  echo "27000 rclick $MIDDLE"  # the system menu
  echo "28000 rclick $MIDDLE"  # closed again
  echo "29000 keydown f3"
  echo "29050 keyup f3"
  echo "29500 click $MIDDLE"   # the notice ignores these
  echo "29700 rclick $MIDDLE"
  echo "29900 key escape"
  echo "32000 click $MIDDLE"   # the wait ends: the colour fade, the title
  echo "36000 keydown f4"      # the quick load's question on the title
  echo "36050 keyup f4"
  echo "37000 key return"      # yes: LOAD brings the town back
  echo "39500 click $MIDDLE"   # its page; the colour fade, the title
  echo "44000 move $(title_item 4)"
  echo "44100 click $(title_item 4)"
  echo "45000 key return"      # yes
} >"$IN"
# The still moments (each transition's end is held for a second).
shot 2000 title
shot 4500 page
shot 13400 crossfade
shot 15800 bands
shot 18100 strips
shot 20400 wipe
shot 22500 rule
shot 23300 shake
shot 24300 movie
shot 27500 menu
shot 28700 menu-closed
shot 29200 notice
shot 30900 notice-late
shot 31500 after-notice
shot 33500 black
shot 35800 title-again
shot 36500 load-question
shot 38500 loaded
shot 41000 black-again
shot 43500 title-third
shot 44600 quit
sort -n -o "$IN" "$IN"

timeout 120 "$PROG" --headless --input "$IN" --audio-out "$WORK/out.wav" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the demo's run"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"

check() {  # check WHAT ARGS...: the checker's verdict on a shot
  local out
  out=$("$CHECK" "${@:2}") || fail "$1: $out"
}
check "the title after its fade" screen title "$WORK/title.bmp"
check "the background over the open window" screen first "$WORK/page.bmp" 0 340
check "the window with the speaker's face" window "$WORK/page.bmp" face
for t in crossfade bands strips wipe rule; do
  check "the $t transition's end" screen second "$WORK/$t.bmp"
done
check "the shake" shaken "$WORK/shake.bmp" 8 4
check "the movie" near "$WORK/movie.bmp" 320 100 2a6fb0 8
check "the system menu" menu "$WORK/menu.bmp" nnnnn
check "the menu's close" screen second "$WORK/menu-closed.bmp" 0 340
check "the notice" box "$WORK/notice.bmp"
check "the notice after a click, a right click and Escape" box "$WORK/notice-late.bmp"
check "the notice's end" screen second "$WORK/after-notice.bmp" 0 340
check "the colour fade's end" screen black "$WORK/black.bmp"
check "the title again" screen title "$WORK/title-again.bmp"
check "F4's question on the title" box "$WORK/load-question.bmp"
check "the loaded town" screen second "$WORK/loaded.bmp" 0 340
check "the colour fade after the load" screen black "$WORK/black-again.bmp"
check "the title after the loaded game" screen title "$WORK/title-third.bmp"
check "the quit question" box "$WORK/quit.bmp"

# The quick save: slot 50 with the title's choice, the route and its mark.
check "the quick save" slot "$game/MASTOV.SAV" 50 30=0 50=1 51=11

# The mix: the music from the scene's start to the colour fade, silence
# after it; "SE001" (1000 Hz) on the start item's click; the voices of the
# first two pages before the music.
rms() {  # rms FROM TO [FILTER...]
  sox "$WORK/out.wav" -n trim "$1" "=$2" "${@:3}" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
loud() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l > 0.02) }' || fail "$1 not heard: $(rms "${@:2}")"; }
# The pad alone (below 200 Hz) is softer than the whole music.
pad() { awk -v l="$(rms "$2" "$3" sinc 80-180)" 'BEGIN { exit !(l > 0.005) }' || fail "$1 not heard: $(rms "$2" "$3" sinc 80-180)"; }
quiet() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l < 0.002) }' || fail "$1 heard: $(rms "${@:2}")"; }
quiet "anything before the title's click" 0.5 2.4
loud "SE001 on the start item" 2.52 2.6 sinc 900-1100
loud "the voice" 3.2 4 sinc 150-1400
loud "the second voice (IMA ADPCM)" 5.1 5.9 sinc 100-1200
quiet "anything between the second voice and the click" 6.05 6.45
loud "the music" 6.6 9
pad "the music's pad" 6.6 9
loud "the CD's track" 13 20
quiet "the music's pad under the CD's track" 13 20 sinc 80-180
loud "the movie's tone" 24.1 24.4 sinc 600-720
pad "the music's pad after the movie" 27 28
quiet "the music after the colour fade" 34 36
loud "the music after the load" 38 39.5
length=$(soxi -D "$WORK/out.wav" 2>/dev/null || echo 0)
awk -v l="$length" 'BEGIN { exit !(l >= 45.3 && l < 45.6) }' || fail "the run lasted ${length}s, wanted the yes at 45 s and 300 ms"
finish
