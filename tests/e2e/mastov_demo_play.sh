# MASTOV's demo game played on `mastov --headless` from one input script,
# as a player would, through what its screens can show so far: the title
# with its fade, its start item; the scene with the music, the speaker's
# voiced page with the face and the click waits; the two-way choice (the
# town); an effect; the cross-fade, bands, strips, wipe and rule
# transitions; a shake; the system menu opened by the right button and
# closed again; F3 in the message wait (the notice, slot 50 written after
# 2 s); the colour fade with the music; back to the title, whose quit item
# asks the quit question, answered yes with Enter.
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
  echo "5000 click $MIDDLE"   # the first page's click wait
  echo "6500 click $MIDDLE"   # the second page's
  echo "8000 click $MIDDLE"   # the message wait
  echo "9500 move $TOWN"
  echo "9600 click $TOWN"     # the choice: the town
  echo "11000 move $MIDDLE"
  echo "11500 click $MIDDLE"  # the route's page
  echo "21500 click $MIDDLE"  # the menu's page; then the message wait
  echo "22500 rclick $MIDDLE" # the system menu
  echo "23500 rclick $MIDDLE" # closed again
  echo "24500 keydown f3"
  echo "24550 keyup f3"
  echo "25500 click $MIDDLE"  # the notice ignores it
  echo "27500 click $MIDDLE"  # the wait ends: the colour fade, the title
  echo "31000 move $(title_item 4)"
  echo "31100 click $(title_item 4)"
  echo "32000 key return"     # yes
} >"$IN"
shot 2000 title
shot 4500 page
shot 20100 second
shot 23000 menu
shot 24200 menu-closed
shot 25000 notice
shot 27000 after-notice
shot 28900 black
shot 30950 title-again
shot 31600 quit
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
check "the rule transition's end" screen second "$WORK/second.bmp" 0 340
check "the system menu" menu "$WORK/menu.bmp" nnnnn
check "the menu's close" screen second "$WORK/menu-closed.bmp" 0 340
check "the notice" box "$WORK/notice.bmp"
check "the notice's end" screen second "$WORK/after-notice.bmp" 0 340
check "the colour fade's end" screen black "$WORK/black.bmp"
check "the title again" screen title "$WORK/title-again.bmp"
check "the quit question" box "$WORK/quit.bmp"

# The quick save: slot 50's entry (offset, size, tag) in the save file.
read -r quick size tag <<<"$(od -An -tu4 -j $((3344 + 50 * 64)) -N 12 "$game/MASTOV.SAV" 2>/dev/null)"
[ "${size:-0}" -gt 0 ] && [ "${tag:-0}" -ne 0 ] || fail "slot 50's entry is ${quick:-} ${size:-} ${tag:-}"

# The mix: the music from the scene's start to the colour fade, silence
# after it; "SE001" (1000 Hz) on the start item's click.
rms() {  # rms FROM TO [FILTER...]
  sox "$WORK/out.wav" -n trim "$1" "=$2" "${@:3}" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
loud() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l > 0.02) }' || fail "$1 not heard: $(rms "${@:2}")"; }
quiet() { awk -v l="$(rms "${@:2}")" 'BEGIN { exit !(l < 0.002) }' || fail "$1 heard: $(rms "${@:2}")"; }
quiet "anything before the title's click" 0.5 2.4
loud "SE001 on the start item" 2.52 2.6 sinc 900-1100
loud "the music" 4 9
quiet "the music after the colour fade" 29.5 30.9
length=$(soxi -D "$WORK/out.wav" 2>/dev/null || echo 0)
awk -v l="$length" 'BEGIN { exit !(l >= 32.3 && l < 32.6) }' || fail "the run lasted ${length}s, wanted the yes at 32 s and 300 ms"
finish
