#!/usr/bin/env bash
# Idle cost: runs KOLVEN with the real clock on a game folder with nothing to
# do for 10 seconds under Xvfb and prints the CPU seconds it used per wall
# second. The goal is under 0.05 (5% of one core).
#   bench/idle_cost.sh PATH/TO/kolven [SECONDS]
set -euo pipefail
PROG="$1"
SECONDS_TO_RUN="${2:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
mkdir -p "$work/game/GGD"
printf '[StartUpInfo]\r\nTITLE=idle-bench\r\n' >"$work/game/KOLVEN.SUF"
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  export DISPLAY=:97
  sleep 1
fi
export VN_INSTANCE_DIR="$work"
"$PROG" --window "$work/game" &
pid=$!
sleep 1  # start-up is not idle time
t0=$(awk '{print $14+$15}' "/proc/$pid/stat")
sleep "$SECONDS_TO_RUN"
t1=$(awk '{print $14+$15}' "/proc/$pid/stat")
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$SECONDS_TO_RUN" \
  'BEGIN { printf "idle cost: %.4f CPU seconds per wall second\n", (b - a) / hz / s }'
