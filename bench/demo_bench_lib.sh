# Shared start of the demo benches (sourced): $1 the program, $2 the demo
# folder, $3 the runs, $4 the seconds of each CPU measurement; $5 $6 the
# range of display numbers to try for an X server of its own unless DISPLAY
# is set. Gives PROG, DEMO, RUNS, SECONDS_TO_RUN, a work folder $work
# (removed at exit with the program $pid and the X server), $hz, the window
# and first-picture probe $probe and cpu_ns PID (the CPU time all threads of
# the process have run so far, in ns: other load on the machine changes it
# less than the wall time, and it is finer than the clock ticks of
# /proc/PID/stat).
set -euo pipefail
PROG="$1"
DEMO="$2"
RUNS="${3:-3}"
SECONDS_TO_RUN="${4:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq "$5" "$6"); do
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
# The window and first-picture probe, built here (it needs only libX11).
probe="$work/first_frame_probe"
cc -O2 -o "$probe" "$(dirname "${BASH_SOURCE[0]}")/first_frame_probe.c" -lX11
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'
}
# start_run SAVE: a fresh copy of the demo in $work/game without the save
# file SAVE, its load average in $load; the program started on it in a
# window ($pid, standard error in $work/err.txt), the probe's times to the
# window and to its first picture in $shown and $first (for the window name
# $name), the window in $wid.
start_run() {
  rm -rf "$work/game"
  cp -r "$DEMO" "$work/game"
  rm -f "$work/game/$1"
  load=$(cut -d' ' -f1 /proc/loadavg)
  local t0 times
  t0=$(date +%s%N)
  "$PROG" --window "$work/game" 2>"$work/err.txt" &
  pid=$!
  times=$("$probe" "$name" "$t0") || { echo "no window with a picture appeared: $(cat "$work/err.txt")" >&2; exit 1; }
  shown=${times% *}
  first=${times#* }
  wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
}
# stop_run: the resident memory and its peak of the program in $rss and
# $hwm (kB), then the program stopped.
stop_run() {
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}
# memory: $rss and $hwm as "N MB (peak N MB)".
memory() {
  echo "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MB (peak $(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }') MB)"
}
# container_save SAVE LINE...: one save on the sheet, in a headless run of
# its own under strace (the same writer, its real flushes) on a fresh copy
# of the demo without the container SAVE, played from the input LINEs;
# prints the time from the container's "SAVE.TMP" opened by the last writer
# but one (the read marks written at the end are the last) to its last
# flush before the next writer, and the flushes in between.
container_save() {
  rm -rf "$work/saved"
  cp -r "$DEMO" "$work/saved"
  rm -f "$work/saved/$1"
  shift
  printf '%s\n' "$@" >"$work/save.txt"
  strace -f -tt -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o "$work/strace.txt" \
    "$PROG" --headless --max-ms 5000 --input "$work/save.txt" "$work/saved" 2>/dev/null || true
  awk '{ split($2, t, ":"); s = t[1] * 3600 + t[2] * 60 + t[3] }
       /SAVE\.TMP/ && /openat/ { w++; start[w] = s; n[w] = 0 }
       w && /fsync|fdatasync/ { n[w]++; end[w] = s }
       END { if (w < 2) print "no save seen"; else printf "%.1f ms, %d flushes", (end[w - 1] - start[w - 1]) * 1000, n[w - 1] }' \
    "$work/strace.txt" 2>/dev/null || echo "no trace"
}
