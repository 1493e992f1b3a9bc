#!/usr/bin/env bash
# Idle cost: runs a game program with the real clock under Xvfb on a game
# whose scenario waits (KOLVEN's own folder: for a click; another program's
# GAMEFOLDER: as its scenario does, MASTOV's "wait" fixture on a long op
# 241; SORBE's own folder: on a ten-minute op 241, as SORBE has no op 141),
# for 10 seconds, and prints the CPU seconds it used per wall second.
# The goal is under 0.01 (1% of one core).
#   bench/idle_cost.sh PATH/TO/kolven [SECONDS]
#   bench/idle_cost.sh PATH/TO/sorbe [SECONDS]
#   bench/idle_cost.sh PATH/TO/vantis [SECONDS]     (SORBE's wait in VANTIS's folders)
#   bench/idle_cost.sh PATH/TO/trenk2 [SECONDS]     (or trenk: KOLVEN's folder)
#   bench/idle_cost.sh PATH/TO/mastov SECONDS MASTOV-GAMEFOLDER
set -euo pipefail
PROG="$1"
SECONDS_TO_RUN="${2:-10}"
GAME="${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
mkdir -p "$work/game/GGD" "$work/game/ISF"
setup="$(basename "$PROG" | tr '[:lower:]' '[:upper:]').SUF"
if [ -n "$GAME" ]; then
  cp -r "$GAME/." "$work/game/"
elif [ "$setup" = VANTIS.SUF ]; then
  # VANTIS's data names ("ISF", made above); START as SORBE's below.
  printf '\x08\x00\x00\x00\x97\xd1\x5a\x00\x0e\xf9\x3f\xd8\xf6\xff\x0d\xfd\xff\xfd' >"$work/game/ISF/START.ISF"
elif [ "$setup" = SORBE.SUF ]; then
  # SORBE's data names; START: the same header, then op 241 (600000 ms),
  # op 242 (wait for it) and op 0, each byte complemented.
  mkdir -p "$work/game/QVGRP" "$work/game/QVSNR"
  printf '\x08\x00\x00\x00\x97\xd1\x5a\x00\x0e\xf9\x3f\xd8\xf6\xff\x0d\xfd\xff\xfd' >"$work/game/QVSNR/START.ISF"
else
  # START: an 8-byte header (no labels, the complement scrambling 0x97D1), then
  # op 141 (wait for a click, plain mode) and op 0, each byte complemented.
  printf '\x08\x00\x00\x00\x97\xd1\x00\x00\x72\xf8\xff\xff\xff\xff\xff\xff\xfd' >"$work/game/ISF/START.ISF"
fi
printf '[StartUpInfo]\r\nTITLE=idle-bench\r\n' >"$work/game/$setup"
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  export DISPLAY=:97
  sleep 1
fi
export VN_INSTANCE_DIR="$work"
# Without a sound device the start would wait on the sound question.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$PROG" --window "$work/game" &
pid=$!
sleep 1  # start-up is not idle time
kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
t0=$(awk '{print $14+$15}' "/proc/$pid/stat")
sleep "$SECONDS_TO_RUN"
t1=$(awk '{print $14+$15}' "/proc/$pid/stat")
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$SECONDS_TO_RUN" \
  'BEGIN { printf "idle cost: %.4f CPU seconds per wall second\n", (b - a) / hz / s }'
