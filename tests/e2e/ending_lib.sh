# The checks of the demos' end in message window 0 (TRENK2's, TRENK's,
# DORVA's and PELIM's; sourced after the play's check function, which runs
# the checker or adds a line to its batch):
# end_checks END.bmp TITLE.bmp WINDOW ITEMS [BACKGROUND [ROWS]]: the end's
# picture (background BACKGROUND, 5 when not given) behind message window 0
# (WINDOW), the window's frame and its page of three lines with nothing
# below them, the lines between the four rows ROWS ("344 370 394 418",
# DORVA's window, when not given); TITLE.bmp, taken after a click on that
# page, the title (background 0, its items ITEMS left out).
end_checks() {
  local rows
  read -ra rows <<<"${6:-344 370 394 418}"
  check "the end's picture behind the window" screen "${5:-5}" "$1" "$3"
  check "the end's window" window "$1"
  check "the end's first line" more "$1" 0,${rows[0]},640,${rows[1]} ffffff 500
  check "the end's second line" more "$1" 0,${rows[1]},640,${rows[2]} ffffff 500
  check "the end's third line" more "$1" 0,${rows[2]},640,${rows[3]} ffffff 500
  check "nothing below the end's lines" exactly "$1" 0,${rows[3]},640,480 ffffff 0
  check "a click on the end's page: the title" screen 0 "$2" "$4"
}
