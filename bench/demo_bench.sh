#!/usr/bin/env bash
# The demo game's figures, with the real clock under Xvfb (its own X server
# unless DISPLAY is set), over several runs:
#  - start to the first frame: from starting the program to the first
#    picture of the game on the X display (the first step of the background's
#    cross-fade from black; goal under 0.5 s);
#  - CPU while the demo waits on a click (its music playing): CPU seconds
#    per wall second over SECONDS (goal under 0.05, 5% of one core);
#  - resident memory at that point and its peak (goal under 150 MB).
#   bench/demo_bench.sh PATH/TO/kolven PATH/TO/demo/kolven [RUNS] [SECONDS]
set -euo pipefail
PROG="$1"
DEMO="$2"
RUNS="${3:-3}"
SECONDS_TO_RUN="${4:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 191 220); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; break; }
    kill "$xpid" 2>/dev/null; xpid=""
  done
  [ -n "${DISPLAY:-}" ] || { echo "could not start Xvfb" >&2; exit 1; }
fi
export VN_INSTANCE_DIR="$work/instances" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
mkdir -p "$VN_INSTANCE_DIR"
hz=$(getconf CLK_TCK)
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

for run in $(seq "$RUNS"); do
  rm -rf "$work/game"
  cp -r "$DEMO" "$work/game"
  rm -f "$work/game/KOLVEN.SAV"
  t0=$(date +%s%N)
  "$PROG" --window "$work/game" 2>/dev/null &
  pid=$!
  wid=""
  while [ -z "$wid" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared" >&2; exit 1; }
    wid=$(xdotool search --onlyvisible --name 'KOLVEN' 2>/dev/null | head -1 || true)
  done
  shown=$(ms_since "$t0")
  # The sun's pixel of the background leaves black with the fade's first step.
  pixel() { import -window "$wid" -crop 1x1+180+250 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1; }
  until p=$(pixel) && [ -n "$p" ] && [ "$p" != "#000000" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
  done
  first=$(ms_since "$t0")
  sleep 3  # the transition is over: the demo waits for a click
  c0=$(awk '{print $14+$15}' "/proc/$pid/stat")
  sleep "$SECONDS_TO_RUN"
  c1=$(awk '{print $14+$15}' "/proc/$pid/stat")
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v run="$run" -v shown="$shown" -v first="$first" -v a="$c0" -v b="$c1" -v hz="$hz" -v s="$SECONDS_TO_RUN" \
    -v rss="$rss" -v hwm="$hwm" 'BEGIN {
      printf "run %d: window %d ms, first frame %d ms, waiting on a click %.4f CPU s per s, resident %.1f MB (peak %.1f MB)\n",
             run, shown, first, (b - a) / hz / s, rss / 1024, hwm / 1024 }'
done
