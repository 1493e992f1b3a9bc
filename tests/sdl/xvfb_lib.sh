# Shared part of the Xvfb tests: $1 the check program, $2 a fresh work folder,
# $3 $4 the range of display numbers to try. Starts a 1280x720 X server of its
# own (stopped at exit) and points SDL at it.
set -uo pipefail
CHECK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

display=""
for n in $(seq "$3" "$4"); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  if kill -0 "$xpid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  kill "$xpid" 2>/dev/null
done
[ -n "$display" ] || { echo "could not start Xvfb"; cat "$WORK/xvfb.log"; exit 1; }
trap 'kill $xpid 2>/dev/null' EXIT
export DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
