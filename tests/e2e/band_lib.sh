# Helpers of the end-to-end scripts that listen to a recorded output
# (--audio-out) in frequency bands: each source has a tone of its own, so
# the level in its band over a slice of the output tells what was heard
# when. Source after lib.sh; the output is $OUT ($WORK/out.wav unless set).
OUT="${OUT:-$WORK/out.wav}"
# tone FILE SECONDS HERTZ: a sine as Ogg Vorbis, 22050 Hz stereo, at
# amplitude $TONE_VOL (0.5 unless set).
tone() {
  sox -n -r 22050 -c 2 -b 16 "$WORK/tone.wav" synth "$2" sine "$3" vol "${TONE_VOL:-0.5}" &&
    oggenc -Q -o "$1" "$WORK/tone.wav" || fail "no tone $1"
}
# level FROM TO HERTZ: the RMS amplitude within 150 Hz of HERTZ from FROM to
# TO seconds of the output.
level() {
  sox "$OUT" -n trim "$1" "=$2" sinc $(($3 - 150))-$(($3 + 150)) stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}'
}
# heard and quiet FROM TO HERTZ: above $HEARD (0.05) or below $QUIET (0.01).
heard() { awk -v l="$(level "$1" "$2" "$3")" -v h="${HEARD:-0.05}" 'BEGIN { exit !(l > h) }'; }
quiet() { awk -v l="$(level "$1" "$2" "$3")" -v q="${QUIET:-0.01}" 'BEGIN { exit !(l != "" && l < q) }'; }
# plus A B: A + B.
plus() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
# onset FROM TO HERTZ: the start of the first 10 ms slice from FROM on where
# HERTZ is heard (TO when none is).
onset() {
  local t=$1
  while awk -v t="$t" -v e="$2" 'BEGIN { exit !(t < e) }'; do
    heard "$t" "$(plus "$t" 0.01)" "$3" && break
    t=$(plus "$t" 0.01)
  done
  echo "$t"
}
# first_heard FROM TO HERTZ: onset's answer from one pass of the band over
# FROM..TO (a scan of many slices without a program run for each).
first_heard() {
  sox "$OUT" -t dat - trim "$1" "=$2" sinc $(($3 - 150))-$(($3 + 150)) 2>/dev/null |
    awk -v from="$1" -v to="$2" -v h="${HEARD:-0.05}" '
      /^;/ { next }
      {
        s = int($1 / 0.01 + 1e-6)
        if (s != cur) {
          if (n && sqrt(sum / n) > h) { found = 1; exit }
          cur = s; sum = 0; n = 0
        }
        for (i = 2; i <= NF; i++) { sum += $i * $i; n++ }
      }
      END {
        if (!found && n && sqrt(sum / n) > h) found = 1
        printf "%.2f\n", found ? from + cur * 0.01 : to
      }'
}
# heard_through FROM TO HERTZ: heard in every 100 ms slice from FROM to TO
# (else the first slice where it is not is printed).
heard_through() {
  local t
  for t in $(seq "$1" 0.1 "$(plus "$2" -0.1)"); do
    heard "$t" "$(plus "$t" 0.1)" "$3" || { echo "$t"; return 1; }
  done
}
# rising A B C HERTZ: the levels of the 100 ms slices from A, B and C rise.
rising() {
  awk -v a="$(level "$1" "$(plus "$1" 0.1)" $4)" -v b="$(level "$2" "$(plus "$2" 0.1)" $4)" \
    -v c="$(level "$3" "$(plus "$3" 0.1)" $4)" 'BEGIN { exit !(a < b && b < c) }'
}
# within X LOW HIGH: LOW < X < HIGH.
within() { awk -v x="$1" -v a="$2" -v b="$3" 'BEGIN { exit !(x > a && x < b) }'; }
# record WHAT MAX_MS GAME [ARGS...]: the program headless on GAME for MAX_MS
# into $OUT; it must end with status 0 and write nothing.
record() {
  local what=$1 max=$2 folder=$3
  shift 3
  "$PROG" --headless --max-ms "$max" "$@" --audio-out "$OUT" "$folder" 2>"$WORK/err.txt"
  expect_status 0 $? "$what"
  expect_quiet "$WORK/err.txt"
}
