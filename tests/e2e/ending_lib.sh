# The checks of DORVA's and PELIM's demo end (sourced after the play's
# check function, which adds a line to the checker's batch):
# end_checks END.bmp TITLE.bmp WINDOW ITEMS: the end's picture (background
# 5) behind message window 0 (WINDOW), the window's frame and its page of
# three lines with nothing below them; TITLE.bmp, taken after a click on
# that page, the title (background 0, its items ITEMS left out).
end_checks() {
  check "the end's picture behind the window" screen 5 "$1" "$3"
  check "the end's window" window "$1"
  check "the end's first line" more "$1" 0,344,640,370 ffffff 500
  check "the end's second line" more "$1" 0,370,640,394 ffffff 500
  check "the end's third line" more "$1" 0,394,640,418 ffffff 500
  check "nothing below the end's lines" exactly "$1" 0,418,640,480 ffffff 0
  check "a click on the end's page: the title" screen 0 "$2" "$4"
}
