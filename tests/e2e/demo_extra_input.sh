# The input that plays the demo's extras (EXTRA) from the moment the title
# calls it. Sourced by bash:
#   extra_input BASE   prints the input-script lines, at BASE + relative ms
#   EXTRA_MS           the ms after BASE by which EXTRA has returned
# Each line of text waits for a click; the clicks come 3 s apart (after a
# scene's 500 ms transition the line has 2.5 s to be written out):
#   3000  the animation's line read (the animation holds its last frame)
#   6000  the movie's line read: the movie plays 2 s and ends by itself
#   11000 the MIDI song's line read: the song stops
#   14000 the screen image's line read: the screen-save dialog opens
#   15000 Enter: OK (the picture goes into the game folder's BMP folder)
#   17000 the last line read: the window closes, the screen fades to black
EXTRA_MS=18000
extra_input() {
  local base=$1 at
  {
    for at in 3000 6000 11000 14000 17000; do
      echo "$((base + at - 100)) move 320 240"
      echo "$((base + at)) click 320 240"
    done
    echo "$((base + 15000)) key RETURN"
  } | sort -n -s -k1,1
}
