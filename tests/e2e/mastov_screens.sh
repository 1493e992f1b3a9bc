# MASTOV's confirmation and system menu on the fixture's screen art, with
# the screens' own sounds in the mix:
# - op 179 on MASTOV's context asks in mode 2 (the question's box shown),
#   yes lands in its variable; mode 7 has no pictures and the script goes
#   on with its variable as it was (ASKED, not WRONG);
# - F3 in a message wait shows the notice, which neither clicks, a right
#   click, Escape nor Enter dismiss; 2000 ms on it answers yes by itself:
#   slot 50 of "MASTOV.SAV" holds the quick save, the notice is gone and
#   the next click goes on (AFTERF3);
# - without the quick-save permission the system menu's save entry slides
#   in disabled; a right click during the slide-in completes it without
#   closing, a second closes it, and a click ends the wait (MENUDONE);
# - the window's close asks, yes ends the program 300 ms later, status 0;
# - "SE001" (yes, F3, the menu's close) is heard.
source "$(dirname "$0")/lib.sh"
game="$WORK/game"
"$GAME_WRITER" screens "$game" || fail "the game writer failed"
for n in ASKED WRONG AFTERF3 MENUDONE; do
  printf '#!/bin/sh\necho "$(basename "$0")" >>log.txt\n' >"$game/$n"
  chmod +x "$game/$n"
done
# The art (tests/fixtures/system_screen_art.h): part n of a parts image is
# 0x80nn40; the question's box is part 65 at 170-470 x 180-300, yes at
# 200-300 x 255-285; menu entry i at 500-620 x 60 + 60 i, its normal part
# 4 i + 1, its disabled one 4 i + 4.
part() { printf '%06x' $((0x800040 | $1 << 8)); }
BOX="180 190" YES="250 270"
entry() { echo "560 $((80 + 60 * $1))"; }
cat >"$WORK/input.txt" <<IN
500 shot $WORK/ask.bmp
1000 click $YES
2000 keydown f3
2050 keyup f3
2300 shot $WORK/notice.bmp
2400 click 320 240
2500 rclick 320 240
2600 key escape
2700 key return
2800 click $YES
3500 shot $WORK/notice-late.bmp
4300 shot $WORK/after-notice.bmp
4500 click 320 240
5000 rclick 320 240
5030 shot $WORK/menu-early.bmp
5050 rclick 320 240
5060 shot $WORK/menu-done.bmp
5800 shot $WORK/menu-open.bmp
6000 rclick 320 240
6600 shot $WORK/menu-closed.bmp
7000 click 320 240
8000 close
8500 click $YES
IN
timeout 120 "$PROG" --headless --input "$WORK/input.txt" --audio-out "$WORK/out.wav" "$game" 2>"$WORK/err.txt"
expect_status 0 $? "the run"
[ "$(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)" = "ASKED AFTERF3 MENUDONE " ] ||
  fail "programs run: $(tr '\n' ' ' <"$game/log.txt" 2>/dev/null)"
grep -q . "$WORK/err.txt" && fail "unexpected output: $(cat "$WORK/err.txt")"

probe() {  # probe SHOT X Y WANT WHAT
  local got
  got=$(convert "$WORK/$1.bmp" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | tr 'A-F' 'a-f')
  # Within 1 a channel: the question is faded in by the part fade's last step.
  local near=1 k
  if [ ${#got} != 6 ]; then near=0; else
    for k in 0 2 4; do
      local d=$((16#${got:k:2} - 16#${4:k:2}))
      [ $d -le 1 ] && [ $d -ge -1 ] || near=0
    done
  fi
  [ $near = 1 ] || fail "$5: $1 at $2,$3 is '$got', wanted $4"
}
probe ask $BOX "$(part 65)" "op 179's question"
probe notice $BOX "$(part 65)" "the notice"
probe notice-late $BOX "$(part 65)" "the notice after clicks, Escape and Enter"
probe after-notice $BOX 000000 "the notice's end"
probe menu-early $(entry 2) 000000 "the entries before their slide"
probe menu-done $(entry 0) "$(part 4)" "the save entry slid in disabled"
probe menu-done $(entry 2) "$(part 9)" "the options entry slid in"
probe menu-open $(entry 0) "$(part 4)" "the menu after the slide's right click"
probe menu-closed $(entry 2) 000000 "the menu's close"

# The quick save: slot 50's entry (offset, size, tag) in the save file.
read -r quick size tag <<<"$(od -An -tu4 -j $((3344 + 50 * 64)) -N 12 "$game/MASTOV.SAV" 2>/dev/null)"
[ "${size:-0}" = 30234 ] && [ "${tag:-0}" -ne 0 ] || fail "slot 50's entry is ${quick:-} ${size:-} ${tag:-}"

# The mix: SE001 (1000 Hz) after the yes at 1.0 s and after F3 at 2.0 s,
# and after the menu's close at 6.0 s; the run's length is its
# virtual time: the close's yes at 8.5 s, then 300 ms.
level() {  # level FROM TO HZ
  sox "$WORK/out.wav" -n trim "$1" "=$2" sinc "$(($3 - 100))-$(($3 + 100))" stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}'
}
heard() { awk -v l="$(level "$1" "$2" "$3")" 'BEGIN { exit !(l > 0.05) }' || fail "$4 not heard: $(level "$1" "$2" "$3")"; }
quiet() { awk -v l="$(level "$1" "$2" "$3")" 'BEGIN { exit !(l < 0.01) }' || fail "$4 heard: $(level "$1" "$2" "$3")"; }
heard 1.02 1.15 1000 "SE001 on yes"
quiet 1.4 1.9 1000 "SE001 before F3"
heard 2.02 2.15 1000 "SE001 on F3"
heard 6.02 6.15 1000 "SE001 on the menu's close"
length=$(soxi -D "$WORK/out.wav" 2>/dev/null || echo 0)
awk -v l="$length" 'BEGIN { exit !(l >= 8.8 && l < 9.0) }' || fail "the run lasted ${length}s, wanted the yes at 8.5 s and 300 ms"
finish
