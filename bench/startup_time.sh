#!/usr/bin/env bash
# Start-up time: runs a game program under Xvfb on an empty game folder (or
# a copy of GAMEFOLDER, as another program needs its data sets), several
# times, and prints how many milliseconds pass from starting the program to
# its window appearing (KOLVEN's MIDI probe, which loads the synthesizer's
# soundfont once, is part of it). The goal is under 500 ms.
#   bench/startup_time.sh PATH/TO/kolven [RUNS]
#   bench/startup_time.sh PATH/TO/sorbe [RUNS]
#   bench/startup_time.sh PATH/TO/mastov RUNS MASTOV-GAMEFOLDER
set -euo pipefail
PROG="$1"
RUNS="${2:-5}"
GAME="${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
mkdir -p "$work/game"
[ -n "$GAME" ] && cp -r "$GAME/." "$work/game/"
# The setup file is named after the program.
setup="$(basename "$PROG" | tr '[:lower:]' '[:upper:]').SUF"
printf '[StartUpInfo]\r\nTITLE=startupbench\r\n' >"$work/game/$setup"
# SORBE needs its graphics set, and a START that waits (ops 241 and 242).
if [ "$setup" = SORBE.SUF ] && [ -z "$GAME" ]; then
  mkdir -p "$work/game/QVGRP" "$work/game/QVSNR"
  printf '\x08\x00\x00\x00\x97\xd1\x5a\x00\x0e\xf9\x3f\xd8\xf6\xff\x0d\xfd\xff\xfd' >"$work/game/QVSNR/START.ISF"
fi
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :96 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  export DISPLAY=:96
  sleep 1
fi
export VN_INSTANCE_DIR="$work"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
best=999999
total=0
for run in $(seq "$RUNS"); do
  t0=$(date +%s%N)
  "$PROG" --window "$work/game" 2>/dev/null &
  pid=$!
  while ! xwininfo -root -tree 2>/dev/null | grep -q '"startupbench"'; do
    sleep 0.005
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared" >&2; exit 1; }
  done
  t1=$(date +%s%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  ms=$(( (t1 - t0) / 1000000 ))
  total=$((total + ms))
  [ "$ms" -lt "$best" ] && best=$ms
  echo "run $run: ${ms} ms"
done
echo "start-up to the window: best ${best} ms, mean $((total / RUNS)) ms over ${RUNS} runs"
