#!/usr/bin/env bash
# Start-up time: runs a game program under Xvfb on a copy of a game folder
# (KOLVEN's demo folder beside the program, build/release/demo/kolven from
# the kolven_demo target, unless GAMEFOLDER is given; MASTOV's GAMEFOLDER;
# SORBE's own small folder), several times, and prints how many milliseconds
# pass from starting the program to its window appearing (KOLVEN's MIDI
# probe, which loads the synthesizer's soundfont once, is part of it). The
# folder's setup file keeps its settings; only its title is the bench's, the
# window's name looked for. The goal is under 500 ms.
#   bench/startup_time.sh PATH/TO/kolven [RUNS [GAMEFOLDER]]
#   bench/startup_time.sh PATH/TO/sorbe [RUNS]
#   bench/startup_time.sh PATH/TO/vantis [RUNS]     (its own small folder too)
#   bench/startup_time.sh PATH/TO/trenk2 [RUNS]     (or trenk)
#   bench/startup_time.sh PATH/TO/mastov RUNS MASTOV-GAMEFOLDER
set -euo pipefail
PROG="$1"
RUNS="${2:-5}"
GAME="${3:-}"
# The setup file is named after the program.
setup="$(basename "$PROG" | tr '[:lower:]' '[:upper:]').SUF"
if [ -z "$GAME" ] && [ "$setup" = KOLVEN.SUF ]; then
  # Without its data sets KOLVEN shows a message box, not its window.
  GAME="$(dirname "$PROG")/../demo/kolven"
  [ -d "$GAME" ] || { echo "no KOLVEN demo folder at $GAME: build it (target kolven_demo) or give a game folder" >&2; exit 1; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
mkdir -p "$work/game"
[ -n "$GAME" ] && cp -r "$GAME/." "$work/game/"
if [ -f "$work/game/$setup" ] && grep -q '^TITLE=' "$work/game/$setup"; then
  LC_ALL=C sed -i 's/^TITLE=.*$/TITLE=startupbench\r/' "$work/game/$setup"
else
  printf '[StartUpInfo]\r\nTITLE=startupbench\r\n' >"$work/game/$setup"
fi
# SORBE needs its graphics set, and a START that waits (ops 241 and 242).
if [ "$setup" = SORBE.SUF ] && [ -z "$GAME" ]; then
  mkdir -p "$work/game/QVGRP" "$work/game/QVSNR"
  printf '\x08\x00\x00\x00\x97\xd1\x5a\x00\x0e\xf9\x3f\xd8\xf6\xff\x0d\xfd\xff\xfd' >"$work/game/QVSNR/START.ISF"
fi
# VANTIS the same START in its own "ISF" and "GGD".
if [ "$setup" = VANTIS.SUF ] && [ -z "$GAME" ]; then
  mkdir -p "$work/game/GGD" "$work/game/ISF"
  printf '\x08\x00\x00\x00\x97\xd1\x5a\x00\x0e\xf9\x3f\xd8\xf6\xff\x0d\xfd\xff\xfd' >"$work/game/ISF/START.ISF"
fi
# TRENK2 and TRENK (KOLVEN's data names): the graphics set and a START that
# waits for a click (op 141), as bench/idle_cost.sh writes it.
if { [ "$setup" = TRENK2.SUF ] || [ "$setup" = TRENK.SUF ]; } && [ -z "$GAME" ]; then
  mkdir -p "$work/game/GGD" "$work/game/ISF"
  printf '\x08\x00\x00\x00\x97\xd1\x00\x00\x72\xf8\xff\xff\xff\xff\xff\xff\xfd' >"$work/game/ISF/START.ISF"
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
  # (The tree read whole first: grep -q leaving early would fail the pipe.)
  until [[ "$(xwininfo -root -tree 2>/dev/null || true)" == *'"startupbench"'* ]]; do
    sleep 0.005
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared" >&2; exit 1; }
  done
  t1=$(date +%s%N)
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  ms=$(( (t1 - t0) / 1000000 ))
  total=$((total + ms))
  [ "$ms" -lt "$best" ] && best=$ms
  echo "run $run: ${ms} ms"
done
echo "start-up to the window: best ${best} ms, mean $((total / RUNS)) ms over ${RUNS} runs"
