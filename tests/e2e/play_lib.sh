# Helpers of the demo plays that drive the headless program from input
# files and judge its frames with the demo's checker: sourced after lib.sh
# with the play's arguments, $3 the demo game folder (DEMO), $4 the checker
# (CHECK) and, for the plays that take it there, $5 midi_note_times
# (TIMES). The game is $game, the first run's input $IN (empty).
DEMO="$3"
CHECK="$4"
TIMES="${5:-}"
game="$WORK/game"
IN="$WORK/input.txt"
: >"$IN"
# The program's questions, as its standard error shows them.
QUIT_QUESTION='ゲームを終了します。よろしいですか？'
TITLE_QUESTION='タイトルに戻ります。よろしいですか？'

# demo_game SAVE: $game a fresh copy of the demo folder without the save
# file SAVE (a play in the build's folder keeps its saves).
demo_game() {
  rm -rf "$game"
  cp -r "$DEMO" "$game" || fail "no demo folder at $DEMO"
  rm -f "$game/$1"
}
# shot MS NAME: a shot of the screen at MS into $WORK/NAME.bmp, in $IN.
shot() { echo "$1 shot $WORK/$2.bmp" >>"$IN"; }
# headless_play WHAT SECONDS ERR ARGS...: the program headless on $game
# with ARGS, for at most SECONDS of the real clock, its standard error in
# ERR: it must end with status 0. The checks in the batch run first, on
# the files as they are before the run writes over them.
headless_play() {
  local what=$1 limit=$2 err=$3
  shift 3
  [ ! -s "$BATCH" ] || run_checks
  timeout "$limit" "$PROG" --headless "$@" "$game" 2>"$err"
  expect_status 0 $? "$what"
}
# said ERR [MESSAGE WHAT]...: ERR (a run's standard error) holds no line
# but the MESSAGEs, and each MESSAGE whose WHAT is not empty (else the
# failure "no WHAT").
said() {
  local err=$1 patterns=() i j
  shift
  for ((i = 1; i < $#; i += 2)); do patterns+=(-e "${!i}"); done
  if [ $# -eq 0 ]; then
    grep -q . "$err" && fail "unexpected output: $(cat "$err")"
  else
    grep -v -q "${patterns[@]}" "$err" && fail "unexpected output: $(cat "$err")"
  fi
  for ((i = 1; i < $#; i += 2)); do
    j=$((i + 1))
    [ -z "${!j}" ] || grep -q -e "${!i}" "$err" || fail "no ${!j}"
  done
}

# check WHAT VERB ARGS...: a check of the frames or files for the
# checker's batch (ARGS without spaces); run_checks: the batch run in one
# process of the checker (a failure with its messages where a check does
# not hold), then emptied; before the next run and at finish by itself.
BATCH="$WORK/checks.txt"
: >"$BATCH"
check() { printf '%s\t%s\n' "$1" "${*:2}" >>"$BATCH"; }
run_checks() {
  local out
  out=$("$CHECK" batch "$BATCH") || fail "$out"
  : >"$BATCH"
}
before_finish() { [ ! -s "$BATCH" ] || run_checks; }
# count SHOT X0,Y0,X1,Y1 RRGGBB: the checker's count of the pixels of the
# rectangle near the colour, at once.
count() { "$CHECK" count "$@"; }

# read_container WHAT: $out the checker's reading of the save container
# $sav (else a failure: WHAT and what the checker said).
read_container() { out=$("$CHECK" container "$sav") || fail "$1: $out"; }
# expect_line N WANT WHAT: line N of $out is WANT (else a failure: WHAT and
# the line).
expect_line() {
  local got
  got=$(sed -n "$1p" <<<"$out")
  [ "$got" = "$2" ] || fail "$3: $got"
}
# first_notes WANT: the first four notes of the song recorded by
# --midi-out into $WORK/out.mid are WANT ("N N N N ").
first_notes() {
  "$TIMES" "$WORK/out.mid" >"$WORK/notes.txt" || fail "the MIDI recording does not read"
  [ "$(awk '{print $2}' "$WORK/notes.txt" | head -4 | tr '\n' ' ')" = "$1" ] ||
    fail "the song's notes: $(head -4 "$WORK/notes.txt" | tr '\n' ' ')"
}
# history_checks NOW LAST FIRST CLOSED (shots): the wheel shows the page
# before NOW's (LAST), Up the one before it (FIRST), End the current page
# again (CLOSED).
history_checks() {
  cmp -s "$WORK/$1.bmp" "$WORK/$2.bmp" && fail "the wheel showed no history"
  cmp -s "$WORK/$2.bmp" "$WORK/$3.bmp" && fail "Up in the history"
  cmp -s "$WORK/$1.bmp" "$WORK/$4.bmp" || fail "End in the history"
}

# The opening of DORVA's and PELIM's demos:
# name_entry_input COMPOSED NAME: in $IN, Down, Down, Up and Enter on the
# title's items; COMPOSED composed and NAME typed into the first name
# entry, both entries taken; SAVE on the sheet's first slot ($FIRST_SLOT)
# at the first wait and two clicks on the page ($TEXT); shots of the
# title's fade (fading), the title, the composition (composing), the second
# entry (preset), the first wait and the second line (second-line).
name_entry_input() {
  cat >>"$IN" <<LINES
1300 key down
1500 key down
1700 key up
1800 key return
2500 compose $1
2550 text $2
2600 control click 1
2700 control click 1
3330 command 32774
3360 control click $FIRST_SLOT
3390 control click 1
3420 control click 2
3500 click $TEXT
4000 click $TEXT
LINES
  shot 400 fading
  shot 1200 title
  shot 2520 composing
  shot 2650 preset
  shot 3300 wait
  shot 3800 second-line
}
# opening_checks ITEMS FIRST SECOND GREETING SELECTED TEXT: the title's
# cross-fade on its way; the title with its items ITEMS left out, text in
# its FIRST and SECOND items, none of the greeting's colour in GREETING (a
# first run); the composition in the first entry's field, in the second
# the name selected (more than SELECTED pixels) and its text (more than
# TEXT).
opening_checks() {
  local field=168,208,472,240
  check "the title's cross-fade on its way" between -1 0 "$WORK/fading.bmp"
  check "the title" screen 0 "$WORK/title.bmp" "$1"
  check "the title's first item's text" more "$WORK/title.bmp" "$2" ffffff 50
  check "the title's second item's text" more "$WORK/title.bmp" "$3" ffffff 50
  check "no greeting on a first run's title" exactly "$WORK/title.bmp" "$4" ffe060 0
  check "the first entry's composition in its field" more "$WORK/composing.bmp" $field 000000 20
  check "the second entry's field: the name selected" more "$WORK/preset.bmp" $field 000080 "$5"
  check "the second entry's field: the name's text" more "$WORK/preset.bmp" $field ffffff "$6"
}
