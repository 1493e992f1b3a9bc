# Helpers of the demo's end-to-end scripts, sourced with their arguments:
#   $1 the program, $2 a work folder, $3 the demo game folder, $4 demo_check
set -uo pipefail
PROG="$1"
WORK="$2"
DEMO="$3"
CHECK="$4"
rm -rf "$WORK"
mkdir -p "$WORK"
export VN_INSTANCE_DIR="$WORK/instances"
mkdir -p "$VN_INSTANCE_DIR"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
rows() { tail -c 921600 "$1"; }  # the pixel rows of a 640x480 24-bit BMP
# The top N rows of the screen: the last N rows of the bottom-up pixel rows.
top_rows() { tail -c $(($2 * 640 * 3)) "$1"; }
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo ok
}
