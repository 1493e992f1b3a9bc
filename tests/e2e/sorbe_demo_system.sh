# The system side of SORBE's demo run (sourced by sorbe_demo_play.sh, which
# sets WORK, game, S, check, rms, loud, quiet, late and later): what the shots, the
# save file and the mix show of the popup menu, the settings sheet, the
# middle button, message skip, back to the title and the focus.

# The frames and "SORBE.SAV".
system_side_checks() {
  # The middle button: the text popup hidden over the last background,
  # then shown again with the end's page on its way.
  check "the windows hidden by the middle button" hidden "$WORK/hidden.bmp" 5
  check "the windows shown again by the middle button" page "$WORK/shown.bmp" 0 pass
  # LOAD's pages: the first waits; message skip passes the second without
  # a wait; skip off, the third waits, also under read-message skip (it
  # passes no page never read). After a click, in automatic mode, the
  # fourth and the fifth page without a click wait, each going on by
  # itself.
  check "the first page after the load" page "$WORK/loaded.bmp" 1 wait
  check "a page passed by message skip" page "$WORK/skipping.bmp" 2 pass
  check "the page after message skip is off" page "$WORK/skip-off.bmp" 3 wait
  check "the page under read-message skip" page "$WORK/read-skip.bmp" 3 wait
  check "a page under automatic mode" page "$WORK/auto.bmp" 4 pass
  check "the next page under automatic mode" page "$WORK/auto-next.bmp" 5 pass
  # The menu as it opened: message skip's check mark at its left once it
  # is on; read-message skip's below it; automatic mode's text changed
  # further down (no mark).
  local skip read auto
  skip=$("$CHECK" menudiff "$WORK/menu-plain.bmp" "$WORK/menu-skip.bmp") || fail "message skip's mark: $skip"
  read=$("$CHECK" menudiff "$WORK/menu-plain.bmp" "$WORK/menu-read.bmp") || fail "read-message skip's mark: $read"
  auto=$("$CHECK" menudiff "$WORK/menu-plain.bmp" "$WORK/menu-auto.bmp") || fail "automatic mode's item: $auto"
  awk -v s="$skip" -v r="$read" -v a="$auto" 'BEGIN {
    split(s, S, " "); split(r, R, " "); split(a, A, " ")
    exit !(S[3] < 24 && R[3] < 24 && R[2] > S[4] && A[1] > 16 && A[2] > R[4]) }' ||
    fail "the menu's marks: message skip at $skip, read-message skip at $read, automatic mode at $auto"
  # In full screen the first item offers the window again: its text changed
  # above message skip's row.
  local full
  full=$("$CHECK" menudiff "$WORK/menu-plain.bmp" "$WORK/menu-full.bmp") || fail "window mode's item: $full"
  awk -v s="$skip" -v f="$full" 'BEGIN { split(s, S, " "); split(f, F, " "); exit !(F[1] > 16 && F[4] < S[2]) }' ||
    fail "window mode's item in full screen at $full, message skip's mark at $skip"
  # The menu's hiding of the windows, and showing them again, over the
  # end's page that follows the sixth (its white text on its way).
  check "the windows hidden by the menu" hidden "$WORK/menu-hidden.bmp" 4
  check "the windows shown again by the menu" page "$WORK/menu-shown.bmp" 0 pass
  # Window mode: the picture is never switched to another display mode;
  # the game goes on as it was, the popup put back in its place.
  check "the game after window mode" screen 4 "$WORK/full-screen.bmp" 0,0,64,32 170,330,470,430
  check "the popup after window mode" page "$WORK/full-screen.bmp" 0 pass
  check "the popup after window mode again" page "$WORK/windowed.bmp" 0 pass
  # Back to the title: the flag set in this play brings the movie, which
  # the click cuts: the second title picture behind the title's voice.
  check "the movie after back to the title" near "$WORK/movie-first.bmp" 320 100 2a6fb0 8
  check "the title after the movie was cut" screen 1 "$WORK/cut.bmp"
  # The whole save file: slot 22 saved at the SAVE sheet's OK (the moment
  # its control is clicked), the persistent sections as the play left
  # them (the option's variable stored after the settings sheet ticked it,
  # and kept there when LOAD brought the old value back).
  check "the save file byte for byte" savefile "$game/SORBE.SAV" 22 $((S + 12300))
  # A save file of another time is told apart.
  "$CHECK" savefile "$game/SORBE.SAV" 22 $((S + 12301)) >/dev/null && fail "the save file check takes any time"
}

# louder WHAT FACTOR FROM TO THAN_FROM THAN_TO FILTER...: the mix from FROM
# to TO is FACTOR times as loud (RMS, through the filter) as from THAN_FROM
# to THAN_TO; the music goes on under everything, so levels are compared.
louder() {
  local a b
  a=$(rms "$3" "$4" "${@:7}") b=$(rms "$5" "$6" "${@:7}")
  awk -v a="$a" -v b="$b" -v f="$2" 'BEGIN { exit !(a > b * f) }' || fail "$1: $a against $b"
}

# The mix: the looping effect (3000 Hz) and the voice (2400 Hz) silent while
# the program has lost the focus (a sixth of their level at most, the
# music's overtones being left), the effect heard again after it; the
# movie's tone (660 Hz) over the music, and the title's voice at once after
# the click that cut the movie.
system_side_sounds() {
  local band
  for band in "the looping effect:2900-3100" "the voice:2300-2500"; do
    louder "${band%%:*} silent while the focus is lost" 6 "$(late 10.5)" "$(late 10.68)" \
      "$(late 10.75)" "$(late 11.15)" sinc "${band##*:}"
  done
  louder "the looping effect after the focus came back" 10 "$(late 11.25)" "$(late 11.55)" \
    "$(late 10.75)" "$(late 11.15)" sinc 2900-3100
  louder "the movie's sound" 3 "$(later 25.4)" "$(later 25.9)" "$(later 24.8)" "$(later 25.1)" sinc 640-680
  louder "the title's voice after the movie was cut" 2.5 "$(later 26.1)" "$(later 26.4)" \
    "$(later 25.4)" "$(later 25.9)" sinc 150-250
}
