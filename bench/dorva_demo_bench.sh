#!/usr/bin/env bash
# DORVA's demo game's figures, with the real clock under Xvfb (its own X
# server unless DISPLAY is set), over several runs, each on a fresh copy of
# the demo (a first play):
#  - start to the first frame: from starting the program to its window, and
#    to the first picture of the game on the X display (the first pixel that
#    is not black: the title's cross-fade over black has begun), as
#    first_frame_probe.c sees it polling every millisecond (goal under 0.5 s);
#  - CPU while the name-entry dialog the story opens with waits for the
#    player, and then while window 0 waits on the story's first click (the
#    name typed and taken twice), the looping music streamed by its refill
#    timer: CPU seconds per wall second over SECONDS each (goal under 0.01,
#    1% of one core);
#  - resident memory at that point, and its peak (goal under 150 MB);
#  - one save on the sheet's first save page (a headless run of its own):
#    from the container's "SAVE.TMP" opened to the last flush after it
#    replaced "DORVA.SAV", and the flushes (fsync) in between, as strace
#    sees them (goal under 50 ms);
#  - the load average of the machine at the run's start.
#   bench/dorva_demo_bench.sh PATH/TO/dorva PATH/TO/demo/dorva [RUNS] [SECONDS]
source "$(dirname "$0")/demo_bench_lib.sh" "${1:-}" "${2:-}" "${3:-3}" "${4:-10}" 801 830
command -v strace >/dev/null || { echo "strace is missing" >&2; exit 1; }
# The window by its name, as the probe reads it from WM_NAME: there the
# title's kana are not in UTF-8, so its space ("ドルヴァ デモ") finds the
# one window on this X server.
name=" "
cpu() { cpu_ns "$pid"; }
per_second() { awk -v a="$1" -v b="$2" -v s="$SECONDS_TO_RUN" 'BEGIN { printf "%.4f", (b - a) / 1e9 / s }'; }
for run in $(seq "$RUNS"); do
  start_run DORVA.SAV
  # The title fades in; Down and Enter on its first item; the mosaic, then
  # the name-entry dialog, the music looping.
  sleep 2
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool key --window "$wid" Down; sleep 0.2
  xdotool key --window "$wid" Return
  sleep 3
  d0=$(cpu)
  sleep "$SECONDS_TO_RUN"
  d1=$(cpu)
  # The name typed and taken, the second entry's preset taken: window 0's
  # first click wait.
  xdotool type --delay 150 "ドルヴァ"; sleep 0.5
  xdotool key Return; sleep 1
  xdotool key Return; sleep 3
  c0=$(cpu)
  sleep "$SECONDS_TO_RUN"
  c1=$(cpu)
  stop_run
  save=$(container_save DORVA.SAV "1300 key down" "1500 key return" "2400 text ドルヴァ" "2500 control click 1" "2600 control click 1" \
    "3500 command 32774" "3600 control click 1011" "3700 control click 1" "3800 control click 2")
  echo "run $run (load $load): window $((shown)) ms, first frame $((first)) ms," \
    "at the name entry $(per_second "$d0" "$d1") CPU s per s," \
    "at a click wait with the music streaming $(per_second "$c0" "$c1") CPU s per s," \
    "resident $(memory)," \
    "one save on the sheet: $save"
done
