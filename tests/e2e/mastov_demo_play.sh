# MASTOV's demo game played on `mastov --headless` from one input script,
# as a player would, through every screen: the title with its fade, its
# start item; the scene with the music, the speaker's voiced page with the
# face, the cursor file and the click waits; the two-way choice (the town);
# an effect; the cross-fade, bands, strips, wipe and rule transitions to
# the CD's track; a shake; the movie (two of its frames against FFmpeg's
# decode of the file), cut by a click; the streamed music
# again, faded in by op 94 beside a cross-fade; the demo's end, the message
# window's page that says so and what the menu offers, where the system
# menu is opened by
# the right button and closed again; F3 in the message wait (the notice,
# slot 50 written after 2 s); the menu's save to slot 3; the wheel's
# backlog, where a voiced line's icon replays its voice; the menu's
# options, the music slider dragged, OK; the menu's load of slot 3 (LOAD
# shows the town); the options' back to the title, answered yes; F4 on the
# title, Enter loads the quick save (the town again, then the demo's end),
# a click played on through the colour fade with the music to the title; its quit item asks the quit
# question, answered yes with Enter.
# Checked: the frames at chosen moments against the demo's own pictures
# and the screens' art (mastov_demo_check), slots 3 and 50 of "MASTOV.SAV",
# "MASTOV.SUF" written back with the dragged volume, the music, the CD
# track and the replayed voice in the mix against their decoded files at
# their volumes, exit status 0 and a quiet standard error.
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 mastov_demo_check,
#   $5 movie_frame_check
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"  # PROG, WORK (made afresh), fail and finish
source "$HERE/play_lib.sh"  # DEMO, CHECK, $game, $IN and the play's steps
source "$HERE/movie_lib.sh"
FRAMES="$5"
# A first play, whatever the build's folder kept of a player's.
demo_game MASTOV.SAV
sed -i 's/^UserSetup=.*/UserSetup=\r/;/^WndPos=/d' "$game/MASTOV.SUF"

# Places on the screen (tools/demo/mastov_demo.h and the screens' art in
# tests/fixtures/system_screen_art.h).
title_item() { echo "120 $((220 + 50 * $1))"; }
menu_entry() { echo "560 $((80 + 60 * $1))"; }  # 0 save, 1 load, 2 options
MIDDLE="320 240" TOWN="100 432" YES="250 270"
TILE3="162 346" SLOT_YES="240 315"               # slot 3's tile on page 0, the slot question's yes
BACKLOG_UP="618 14" ICON0="72 56"                # the backlog's up button, the first line's icon
OPTIONS_OK="180 22" OPTIONS_TITLE="80 22"        # the options' OK and back to the title
# The music slider's knob at volume 128 (its track from x 360, 232 wide,
# at y 112) and where the drag lets go: 58 x 255 / 232, volume 63.
KNOB="476 120" DRAGGED="418 120" DRAGGED_VOLUME=63
# pick TIME X Y: the pointer moved there, then a click.
pick() { echo "$1 move $2 $3"; echo "$(($1 + 50)) click $2 $3"; }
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
  # The demo's end: its page in the message wait, no click on it yet.
  echo "27000 rclick $MIDDLE"  # the system menu
  echo "28000 rclick $MIDDLE"  # closed again
  echo "29000 keydown f3"
  echo "29050 keyup f3"
  echo "29500 click $MIDDLE"   # the notice ignores these
  echo "29700 rclick $MIDDLE"
  echo "29900 key escape"
  # Still in the message wait: the system menu's save, slot 3, yes; Escape
  # leaves the save screen and the menu.
  echo "32000 rclick $MIDDLE"
  pick 32600 $(menu_entry 0)
  pick 33400 $TILE3
  pick 33900 $SLOT_YES
  echo "34500 key escape"
  # The wheel opens the backlog, its up button twice shows the voiced
  # lines, the first line's icon replays its voice (nothing else is heard
  # from 2.4 s before it, one turn of the music's loop); Escape after it.
  echo "35950 wheel 120"
  pick 36250 $BACKLOG_UP
  echo "36550 click $BACKLOG_UP"
  pick 36950 $ICON0
  echo "38600 key escape"
  # The options from the menu: the music slider dragged, OK.
  echo "39500 rclick $MIDDLE"
  pick 40100 $(menu_entry 2)
  echo "40900 down left $KNOB"
  echo "41000 move 440 120"
  echo "41100 move $DRAGGED"
  echo "41200 up left $DRAGGED"
  pick 41500 $OPTIONS_OK
  # The menu's load, slot 3, yes: LOAD shows the town with its page and
  # waits.
  echo "42800 rclick $MIDDLE"
  pick 43400 $(menu_entry 1)
  pick 44200 $TILE3
  pick 44700 $SLOT_YES
  echo "46500 click $MIDDLE"   # LOAD's page; then the demo's end in its message wait
  # The options' back to the title, answered yes.
  echo "47500 rclick $MIDDLE"
  pick 48100 $(menu_entry 2)
  pick 48800 $OPTIONS_TITLE
  pick 49400 $YES
  echo "52100 keydown f4"      # the quick load's question on the title
  echo "52150 keyup f4"
  echo "53100 key return"      # yes: LOAD brings the town back
  echo "55600 click $MIDDLE"   # its page; the demo's end in the message wait
  echo "56600 click $MIDDLE"   # a click there: the colour fade, the title
  pick 61150 $(title_item 4)
  echo "62100 key return"      # yes
} >"$IN"
# The still moments (each transition's end is held for a second).
shot 2000 title
shot 4500 page
echo "4900 cursorshot $WORK/cursor.bmp" >>"$IN"  # the first page's click wait
shot 13400 crossfade
shot 15800 bands
shot 18100 strips
shot 20400 wipe
shot 22500 rule
shot 23300 shake
shot 24300 movie
# The movie starts at 23920; two frames 0.18 s and 0.48 s into it.
MOVIE_START=23920
shot $((MOVIE_START + 180)) movie-a
shot $((MOVIE_START + 480)) movie-b
shot 26900 end
shot 27500 menu
shot 28700 menu-closed
shot 29200 notice
shot 30900 notice-late
shot 31500 after-notice
shot 33300 save
shot 33800 save-question
shot 34400 saved
shot 35500 after-save
shot 36300 backlog
shot 36900 backlog-lines
shot 39100 after-backlog
shot 40800 options
shot 42300 after-options
shot 44100 load
shot 44600 load-question
shot 46000 loaded-slot
shot 49300 title-question
shot 52000 title-again
shot 52600 load-question-f4
shot 55100 loaded
shot 56500 end-loaded
shot 58100 black
shot 60600 title-third
shot 61700 quit
sort -n -o "$IN" "$IN"

headless_play "the demo's run" 120 "$WORK/err.txt" --input "$IN" --audio-out "$WORK/out.wav"
said "$WORK/err.txt"

# The checks of the shots and the save file, run in one batch of the
# checker.
pixel() { convert "$WORK/$1.bmp" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6; }
# near SHOT X Y RRGGBB WHAT: within 2 a channel (the screens' fades).
near() { check "$5" near "$WORK/$1.bmp" "$2" "$3" "$4" 2; }
part() { printf '%06X' $((0x800000 | $1 << 8 | 0x40)); }  # the screens' art: part n's flat colour
# The screens' art (tests/fixtures/system_screen_art.h): the load and save
# screens' backgrounds and question boxes, the backlog's panel, the
# options' panel (part 1 of "op_h.GGP", 150 + 1).
SAVE_BACKGROUND=446622 SAVE_BOX=206020 LOAD_BACKGROUND=224466 LOAD_BOX=602020 BACKLOG_PANEL=183848
OPTIONS_PANEL=$(part 151) BADGE=$(part 25)
BETWEEN_TILES="318 300" IN_BOX="170 150" TILE3_BADGE="130 314"

check "the title after its fade" screen title "$WORK/title.bmp"
check "the background over the open window" screen first "$WORK/page.bmp" 0 340
check "the window with the speaker's face" window "$WORK/page.bmp" face
[ "$(convert "$WORK/cursor.bmp" -format '%[hex:p{16,16}]' info: 2>/dev/null | cut -c1-6)" = 30C050 ] ||
  fail "the click wait does not show the cursor file \"DATA/C00.CUR\""
for t in crossfade bands strips wipe rule; do
  check "the $t transition's end" screen second "$WORK/$t.bmp"
done
check "the shake" shaken "$WORK/shake.bmp" 8 4
check "the movie" near "$WORK/movie.bmp" 320 100 2a6fb0 8
movie_frames "$FRAMES" "$game/XMOVIE.AVI" 0,0,640,480 "$WORK/movie-a.bmp" 180 "$WORK/movie-b.bmp" 480
# The demo's end, reached by clicks alone, and again after the quick load:
# the background over the window, the window's frame and blank face
# square, its three lines of text, nothing under them; a click on the
# loaded game's end brings the colour fade and the title (below).
end_page() {
  check "$2: the background over the window" screen second "$WORK/$1.bmp" 0 340
  check "$2: the window" window "$WORK/$1.bmp" blank
  local row=354 next
  for next in 375 395 415; do
    check "$2: the line at row $row" more "$WORK/$1.bmp" 36,$row,500,$next ffffff 250
    row=$next
  done
  check "$2: nothing under the lines" exactly "$WORK/$1.bmp" 20,415,500,480 ffffff 0
}
end_page end "the demo's end"
end_page end-loaded "the loaded game's end"
check "the system menu" menu "$WORK/menu.bmp" nnnnn
check "the menu's close" screen second "$WORK/menu-closed.bmp" 0 340
check "the notice" box "$WORK/notice.bmp"
check "the notice after a click, a right click and Escape" box "$WORK/notice-late.bmp"
check "the notice's end" screen second "$WORK/after-notice.bmp" 0 340
near save $BETWEEN_TILES $SAVE_BACKGROUND "the save screen from the menu"
near save-question $IN_BOX $SAVE_BOX "the save question for the empty slot 3"
near saved $TILE3_BADGE "$BADGE" "the newest save's badge on slot 3's tile"
check "the save screen and the menu closed by Escape" screen second "$WORK/after-save.bmp" 0 340
near backlog 300 300 $BACKLOG_PANEL "the wheel's backlog"
for line in 0 1; do
  [ "$(pixel backlog-lines 72 $((56 + 92 * line)))" != $BACKLOG_PANEL ] || fail "no voice icon on the backlog's line $line"
done
near backlog-lines 72 240 $BACKLOG_PANEL "the unvoiced third line's place without an icon"
check "the backlog closed by Escape" screen second "$WORK/after-backlog.bmp" 0 340
near options $BETWEEN_TILES "$OPTIONS_PANEL" "the options from the menu"
check "the options and the menu closed by OK" screen second "$WORK/after-options.bmp" 0 340
near load $BETWEEN_TILES $LOAD_BACKGROUND "the load screen from the menu"
near load-question $IN_BOX $LOAD_BOX "the load question for slot 3"
check "the town loaded from slot 3" screen second "$WORK/loaded-slot.bmp" 0 340
check "the loaded page's window" window "$WORK/loaded-slot.bmp" face
check "the options' back to the title asks" box "$WORK/title-question.bmp" words
check "the title after the options' yes" screen title "$WORK/title-again.bmp"
check "F4's question on the title" box "$WORK/load-question-f4.bmp" words
check "the town loaded from slot 50" screen second "$WORK/loaded.bmp" 0 340
check "the colour fade's end" screen black "$WORK/black.bmp"
check "the title after the loaded game" screen title "$WORK/title-third.bmp"
check "the quit question" box "$WORK/quit.bmp" words

# Slot 3 (the menu's save) and slot 50 (F3) with the title's choice, the
# route and its mark; slot 3 also with the streamed music's name (the
# sound state) and the page's text as its save text.
check "the save to slot 3" slot "$game/MASTOV.SAV" 3 30=0 50=1 51=11
check "slot 3's music and text" slothas "$game/MASTOV.SAV" 3 BGM01 "デモはここまでです。クリックでタイトルに戻ります。"
check "the quick save" slot "$game/MASTOV.SAV" 50 30=0 50=1 51=11
# "MASTOV.SUF" written back at the end with the dragged music volume
# (full screen, voices, effects, music, the voice, effect and music
# volumes, the text speed, text shown).
setup="$(tr -d '\r' <"$game/MASTOV.SUF" | grep '^UserSetup=')"
[ "$setup" = "UserSetup=0,1,1,1,128,128,$DRAGGED_VOLUME,3,1" ] || fail "MASTOV.SUF: $setup"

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
quiet "the music after the colour fade" 58.2 60.5

# The music, the CD track and the replayed voice against their files,
# decoded at the mix's rate and scaled by their volumes: the RMS level of
# a whole turn of each loop (or the voice's middle) within LEVEL_TOLERANCE
# of the file's. The streamed music and the voices go through the
# volume table (hundredths of a decibel, by the powers of two of v + 1);
# the CD through its mixer line, v / 255.
LEVEL_TOLERANCE=0.10
read -r rate channels <<<"$(soxi -r "$WORK/out.wav") $(soxi -c "$WORK/out.wav")"
decoded() { sox "$game/$1" -r "$rate" -c "$channels" "$WORK/$2.wav"; }
decoded WMSC/BGM01.OGG music
decoded CDDA/TRACK02.OGG cd
decoded VOICE/V001.OGG voice
table_gain() {
  awk -v v="$1" 'BEGIN { k = 0; while (2 ^ (k + 1) <= v + 1) k++; b = 2 ^ k - 1
    printf "%.5f", 10 ^ ((-(8 - k) * 1000 + (v - b) * 1000 / (b + 1)) / 2000) }'
}
file_rms() { sox "$WORK/$1.wav" -n trim "$2" "=$3" "${@:4}" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
level() {  # level WHAT GOT FILE_RMS GAIN
  awk -v g="$2" -v f="$3" -v k="$4" -v t=$LEVEL_TOLERANCE 'BEGIN { w = f * k; exit !(g >= w * (1 - t) && g <= w * (1 + t)) }' ||
    fail "$1: level $2, wanted $3 x $4 within $LEVEL_TOLERANCE"
}
# (The pad's band leaves out the screens' sounds over the music.)
level "the music at volume 128" "$(rms 27 29.4 sinc 80-180)" "$(file_rms music 0 2.4 sinc 80-180)" "$(table_gain 128)"
level "the music at the dragged volume $DRAGGED_VOLUME" "$(rms 42 44.4 sinc 80-180)" "$(file_rms music 0 2.4 sinc 80-180)" \
  "$(table_gain $DRAGGED_VOLUME)"
level "the music after the quick load at volume $DRAGGED_VOLUME" "$(rms 53.5 55.9 sinc 80-180)" \
  "$(file_rms music 0 2.4 sinc 80-180)" "$(table_gain $DRAGGED_VOLUME)"
level "the CD's track 2 at volume 128" "$(rms 16.2 19.4)" "$(file_rms cd 0 3.2)" "$(awk 'BEGIN { print 128 / 255 }')"
# The replayed voice over the music: the mix less the same stretch one
# turn of the music's loop (2.4 s) before, when nothing else was heard.
sox "$WORK/out.wav" "$WORK/with.wav" trim 37.1 1.1
sox "$WORK/out.wav" "$WORK/without.wav" trim 34.7 1.1
sox -m -v 1 "$WORK/with.wav" -v -1 "$WORK/without.wav" "$WORK/replayed.wav"
level "the backlog's replayed voice V001 at volume 128" "$(file_rms replayed 0 1.1)" "$(file_rms voice 0.1 1.2)" \
  "$(table_gain 128)"
length=$(soxi -D "$WORK/out.wav" 2>/dev/null || echo 0)
awk -v l="$length" 'BEGIN { exit !(l >= 62.4 && l < 62.7) }' || fail "the run lasted ${length}s, wanted the yes at 62.1 s and 300 ms"
finish
