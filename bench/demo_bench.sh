#!/usr/bin/env bash
# The demo game's figures, with the real clock under Xvfb (its own X server
# unless DISPLAY is set), over several runs:
#  - start to the first frame: from starting the program to the first
#    picture of the game on the X display (the first pixel of the window that
#    is not black, whatever the game shows first, as first_frame_probe.c sees
#    it polling every millisecond; goal under 0.5 s);
#  - CPU while the demo waits on a click, on the title's click areas and
#    then on the story's first page (its music playing, the wait cursor
#    turning): CPU seconds per wall second over SECONDS each (goal under
#    0.01, 1% of one core);
#  - resident memory at that point and its peak (goal under 150 MB);
#  - the slowest step of the transitions shown until then: each step's own
#    work, from the clock poll that let it run to the end of its present on
#    the window (the engine's VN_FRAME_LOG), with the transition it was in;
#  - the load average of the machine at the run's start.
#   bench/demo_bench.sh PATH/TO/kolven PATH/TO/demo/kolven [RUNS] [SECONDS]
source "$(dirname "$0")/demo_bench_lib.sh" "${1:-}" "${2:-}" "${3:-3}" "${4:-10}" 191 220

for run in $(seq "$RUNS"); do
  rm -rf "$work/game"
  cp -r "$DEMO" "$work/game"
  rm -f "$work/game/KOLVEN.SAV"
  load=$(cut -d' ' -f1 /proc/loadavg)
  rm -f "$work/frames.log"
  t0=$(date +%s%N)
  VN_FRAME_LOG="$work/frames.log" "$PROG" --window "$work/game" 2>/dev/null &
  pid=$!
  times=$("$probe" KOLVEN "$t0") || { echo "no window with a picture appeared" >&2; exit 1; }
  shown=${times% *}
  first=${times#* }
  sleep 3  # the transition is over: the demo waits for a click
  c0=$(cpu_ns "$pid")
  sleep "$SECONDS_TO_RUN"
  c1=$(cpu_ns "$pid")
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  # Then the story's first page: はじめから, a click on each of the two
  # pictures, Esc on the popup menu the story opens; the page waits for a
  # click with its music playing and the wait cursor turning under the
  # pointer.
  wid=$(xdotool search --onlyvisible --name KOLVEN | head -1)
  xdotool mousemove --window "$wid" 510 248 click 1; sleep 3
  xdotool mousemove --window "$wid" 320 200 click 1; sleep 2.5
  xdotool click 1; sleep 1.5
  xdotool key Escape; sleep 8
  p0=$(cpu_ns "$pid")
  sleep "$SECONDS_TO_RUN"
  p1=$(cpu_ns "$pid")
  page_rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  # "transition effect 17 steps 255 slowest 0.591 mean 0.437 ...": the slowest of all.
  slowest=$(awk '$1 == "transition" && $7 > max { max = $7; what = $2 " " $3 " (" $5 " steps, mean " $9 " ms)" }
                 END { if (what == "") print "none shown"; else printf "%.2f ms in %s\n", max, what }' "$work/frames.log" 2>/dev/null || echo "no frame log")
  awk -v run="$run" -v shown="$shown" -v first="$first" -v a="$c0" -v b="$c1" -v s="$SECONDS_TO_RUN" \
    -v p0="$p0" -v p1="$p1" -v page_rss="$page_rss" \
    -v rss="$rss" -v hwm="$hwm" -v slowest="$slowest" -v load="$load" 'BEGIN {
      printf "run %d (load %s): window %d ms, first frame %d ms, waiting on a click %.4f CPU s per s on the title, %.4f on a page, resident %.1f MB on the title, %.1f MB on the page (peak %.1f MB), slowest transition step %s\n",
             run, load, shown, first, (b - a) / 1e9 / s, (p1 - p0) / 1e9 / s, rss / 1024, page_rss / 1024, hwm / 1024, slowest }'
done
