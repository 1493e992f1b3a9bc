#!/usr/bin/env bash
# VANTIS's demo game's figures, with the real clock under Xvfb (its own X
# server unless DISPLAY is set), over several runs, each on a fresh copy of
# the demo (a first play):
#  - start to the first frame: from starting the program to its window, and
#    to the first picture of the game on the X display (the first pixel that
#    is not black: the title's cross-fade over black has begun), as
#    first_frame_probe.c sees it polling every millisecond (goal under 0.5 s);
#  - CPU while text popup 0 waits for a click on the first page, its wait
#    icon turning: CPU seconds per wall second over SECONDS (goal under
#    0.01, 1% of one core);
#  - CPU at the click wait under which the streamed music plays (after the
#    item popup's pick): the same with the music's refill timer running;
#  - resident memory at the first wait, and its peak at the end (goal under
#    150 MB);
#  - the slowest step of the title's cross-fade, the rule transition, op
#    85's colour fade and the cross-fade back: each step's own work, from
#    the clock poll that let it run to the end of its present on the window
#    (the engine's VN_FRAME_LOG); goal under 16 ms;
#  - the load average of the machine at the run's start.
#   bench/vantis_demo_bench.sh PATH/TO/vantis PATH/TO/demo/vantis [RUNS] [SECONDS]
source "$(dirname "$0")/demo_bench_lib.sh" "${1:-}" "${2:-}" "${3:-3}" "${4:-10}" 701 730
# The demo's window title (its setup file's TITLE) as the X server holds it.
name="ヴァンティス"

cpu() { cpu_ns "$pid"; }
per_second() { awk -v a="$1" -v b="$2" -v s="$SECONDS_TO_RUN" 'BEGIN { printf "%.4f", (b - a) / 1e9 / s }'; }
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
  wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
  # The title fades in; START GAME; the first page types and waits.
  sleep 2
  xdotool mousemove --window "$wid" 320 320 click 1
  sleep 3
  c0=$(cpu)
  sleep "$SECONDS_TO_RUN"
  c1=$(cpu)
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  # The voices' pages, text popup 1's two pages, the item popup's third
  # item: the music's page waits for a click.
  xdotool mousemove --window "$wid" 320 200 click 1; sleep 3
  xdotool click 1; sleep 2
  xdotool click 1; sleep 1.5
  xdotool mousemove --window "$wid" 200 350 click 1; sleep 1
  xdotool mousemove --window "$wid" 332 210 click 1; sleep 2
  m0=$(cpu)
  sleep "$SECONDS_TO_RUN"
  m1=$(cpu)
  # On to the transitions and the last page.
  xdotool mousemove --window "$wid" 320 200 click 1; sleep 9
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  # "transition effect 17 steps 31 slowest 0.644 mean 0.436 ...": per kind, then the slowest of all.
  steps=$(awk '$1 == "transition" { printf "%s%s %s %.2f ms (%s steps, mean %.2f)", sep, $2, $3, $7, $5, $9; sep = "; " }
               $1 == "transition" && $7 > max { max = $7 }
               END { if (sep == "") print "none shown"; else printf "; slowest %.2f ms\n", max }' "$work/frames.log" 2>/dev/null ||
    echo "no frame log")
  echo "run $run (load $load): window $((shown)) ms, first frame $((first)) ms," \
    "at a click wait $(per_second "$c0" "$c1") CPU s per s, with the streamed music $(per_second "$m0" "$m1")," \
    "resident $(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MB (peak $(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }') MB)," \
    "transition steps: $steps"
done
