#!/usr/bin/env bash
# SORBE's demo game's figures, with the real clock under Xvfb (its own X
# server unless DISPLAY is set), over several runs, each on a fresh copy of
# the demo (a first play):
#  - start to the first frame: from starting the program to its window, and
#    to the first picture of the game on the X display (the first pixel that
#    is not black: the title's cross-fade over black has begun), as
#    first_frame_probe.c sees it polling every millisecond (goal under 0.5 s);
#  - CPU while text popup 0 waits for a click, its wait icon turning: CPU
#    seconds per wall second over SECONDS (goal under 0.01, 1% of one core);
#  - resident memory at that point, and its peak at the end (goal under
#    150 MB);
#  - the slowest step of the title's cross-fade and of the rule transition
#    after the item popup's pick (three clicks on the popup, a click on the
#    third item): each step's own work, from the clock poll that let it run
#    to the end of its present on the window (the engine's VN_FRAME_LOG);
#    goal under 16 ms;
#  - the load average of the machine at the run's start.
#   bench/sorbe_demo_bench.sh PATH/TO/sorbe PATH/TO/demo/sorbe [RUNS] [SECONDS]
source "$(dirname "$0")/demo_bench_lib.sh" "${1:-}" "${2:-}" "${3:-3}" "${4:-10}" 591 620
# The demo's window title (its setup file's TITLE) as the X server holds it.
name="ソルベ"

cpu() { awk '{print $14+$15}' "/proc/$pid/stat"; }
for run in $(seq "$RUNS"); do
  rm -rf "$work/game"
  cp -r "$DEMO" "$work/game"
  load=$(cut -d' ' -f1 /proc/loadavg)
  rm -f "$work/frames.log"
  t0=$(date +%s%N)
  VN_FRAME_LOG="$work/frames.log" "$PROG" --window "$work/game" 2>/dev/null &
  pid=$!
  times=$("$probe" "$name" "$t0") || { echo "no window with a picture appeared" >&2; exit 1; }
  shown=${times% *}
  first=${times#* }
  # The title fades in, its voice plays, it holds; from about 4.6 s text
  # popup 0 waits for its first click.
  sleep 6
  c0=$(cpu)
  sleep "$SECONDS_TO_RUN"
  c1=$(cpu)
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  # The full page, the last character, the item popup, the third item: the
  # route's sprite, then the rule transition to the last picture.
  wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
  xdotool mousemove --window "$wid" 320 380 click 1; sleep 1
  xdotool click 1; sleep 1
  xdotool click 1; sleep 1
  xdotool mousemove --window "$wid" 304 230 click 1; sleep 4
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  # "transition effect 17 steps 31 slowest 0.644 mean 0.436 ...": per kind, then the slowest of all.
  steps=$(awk '$1 == "transition" { printf "%s%s %s %.2f ms (%s steps, mean %.2f)", sep, $2, $3, $7, $5, $9; sep = "; " }
               $1 == "transition" && $7 > max { max = $7 }
               END { if (sep == "") print "none shown"; else printf "; slowest %.2f ms\n", max }' "$work/frames.log" 2>/dev/null ||
    echo "no frame log")
  awk -v run="$run" -v shown="$shown" -v first="$first" -v a="$c0" -v b="$c1" -v hz="$hz" -v s="$SECONDS_TO_RUN" \
    -v rss="$rss" -v hwm="$hwm" -v steps="$steps" -v load="$load" 'BEGIN {
      printf "run %d (load %s): window %d ms, first frame %d ms, waiting on a click %.4f CPU s per s, resident %.1f MB (peak %.1f MB), transition steps: %s\n",
             run, load, shown, first, (b - a) / hz / s, rss / 1024, hwm / 1024, steps }'
done
