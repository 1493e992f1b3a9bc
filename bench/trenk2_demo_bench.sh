#!/usr/bin/env bash
# TRENK2's and TRENK's demo games' figures, with the real clock under Xvfb
# (its own X server unless DISPLAY is set), over several runs each, on a
# fresh copy of the demo (a first play):
#  - start to the first frame: from starting the program to its window, and
#    to the first picture of the game on the X display (the first pixel that
#    is not black: the title's cross-fade over black has begun), as
#    first_frame_probe.c sees it polling every millisecond (goal under 0.5 s);
#  - CPU while window 0 waits on the story's first click, the MIDI song
#    playing: CPU seconds per wall second over SECONDS (goal under 0.01, 1%
#    of one core);
#  - resident memory at that point, and its peak after the choice and the
#    stripes (goal under 150 MB);
#  - the slowest step of the transitions shown until then (the title's
#    cross-fade, the story's mosaic, the route's stripes): each step's own
#    work, from the clock poll that let it run to the end of its present on
#    the window (the engine's VN_FRAME_LOG); goal under 16 ms;
#  - the load average of the machine at the run's start.
#   bench/trenk2_demo_bench.sh PATH/TO/bin PATH/TO/demo [RUNS] [SECONDS]
#   (bin holds trenk2 and trenk, demo the folders trenk2 and trenk)
BIN="${1:-}"
source "$(dirname "$0")/demo_bench_lib.sh" "$BIN/trenk2" "${2:-}/trenk2" "${3:-3}" "${4:-10}" 711 740
DEMOS="${2:-}"

cpu() { awk '{print $14+$15}' "/proc/$pid/stat"; }
for program in trenk2 trenk; do
  PROG="$BIN/$program"
  DEMO="$DEMOS/$program"
  # The demo's window title (its setup file's TITLE) as the X server holds it.
  name="デモ"
  for run in $(seq "$RUNS"); do
    rm -rf "$work/game"
    cp -r "$DEMO" "$work/game"
    rm -f "$work/game/"*.SAV
    load=$(cut -d' ' -f1 /proc/loadavg)
    rm -f "$work/frames.log"
    t0=$(date +%s%N)
    VN_FRAME_LOG="$work/frames.log" "$PROG" --window "$work/game" 2>/dev/null &
    pid=$!
    times=$("$probe" "$name" "$t0") || { echo "no window with a picture appeared" >&2; exit 1; }
    shown=${times% *}
    first=${times#* }
    wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
    # The title fades in for a second; Enter on its first item; the mosaic,
    # then the first click wait from about 2.5 s after.
    sleep 2
    xdotool windowfocus "$wid" 2>/dev/null || true
    xdotool key --window "$wid" Down; sleep 0.2
    xdotool key --window "$wid" Return
    sleep 4
    c0=$(cpu)
    sleep "$SECONDS_TO_RUN"
    c1=$(cpu)
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    # The full page, the choice (its second item), the stripes to the route.
    xdotool mousemove --window "$wid" 320 400 click 1; sleep 1.5
    xdotool click 1; sleep 1.5
    xdotool mousemove --window "$wid" 200 440 click 1; sleep 2
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
    steps=$(awk '$1 == "transition" { printf "%s%s %s %.2f ms (%s steps, mean %.2f)", sep, $2, $3, $7, $5, $9; sep = "; " }
                 $1 == "transition" && $7 > max { max = $7 }
                 END { if (sep == "") print "none shown"; else printf "; slowest %.2f ms\n", max }' "$work/frames.log" 2>/dev/null ||
      echo "no frame log")
    awk -v p="$program" -v run="$run" -v shown="$shown" -v first="$first" -v a="$c0" -v b="$c1" -v hz="$hz" \
      -v s="$SECONDS_TO_RUN" -v rss="$rss" -v hwm="$hwm" -v steps="$steps" -v load="$load" 'BEGIN {
        printf "%s run %d (load %s): window %d ms, first frame %d ms, waiting on a click %.4f CPU s per s, resident %.1f MB (peak %.1f MB), transition steps: %s\n",
               p, run, load, shown, first, (b - a) / hz / s, rss / 1024, hwm / 1024, steps }'
  done
done
