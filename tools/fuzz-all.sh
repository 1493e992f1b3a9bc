#!/usr/bin/env bash
# Runs every libFuzzer target of a build side by side, as many at once as
# there are cores, for a fixed total time shared among them
# (VN_FUZZ_TOTAL_SECONDS, default 240; at least 5 s a target), or
# VN_FUZZ_SECONDS each when that is given. Each target starts from its corpus
# in fuzz/corpus/NAME. A crash, leak or timeout fails the run; its reproducer
# stays in the target's work folder: copy it into fuzz/corpus/NAME, and the
# replay test checks it from then on.
#   $1 the build folder (its fuzz/fuzz_* programs)
set -uo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${1:?usage: fuzz-all.sh BUILD_FOLDER}
# Absolute paths: a target may change its working folder while it runs.
build=$(cd "$build" && pwd)
jobs=$(nproc)

targets=()
for t in "$build"/fuzz/fuzz_*; do [ -f "$t" ] && [ -x "$t" ] && targets+=("$t"); done
count=${#targets[@]}
[ "$count" -gt 0 ] || { echo "no fuzz targets in $build/fuzz"; exit 1; }
seconds=${VN_FUZZ_SECONDS:-}
if [ -z "$seconds" ]; then
  seconds=$((${VN_FUZZ_TOTAL_SECONDS:-240} * jobs / count))
  [ "$seconds" -ge 5 ] || seconds=5
fi
echo "fuzzing $count targets for ${seconds}s each, $jobs at a time"

work=$build/fuzz-work
declare -A running=()
failed=()
# finish_one: waits for one target to end and reports it when it failed.
finish_one() {
  local pid status=0
  wait -n -p pid || status=$?
  local name=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
    echo "---- $name failed (status $status):"
    tail -50 "$work/$name.log"
    ls "$work/$name"/crash-* "$work/$name"/leak-* "$work/$name"/timeout-* "$work/$name"/oom-* 2>/dev/null |
      sed 's/^/reproducer: /'
  fi
}
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=$top/fuzz/corpus/${name#fuzz_}
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name/found"
  while [ "${#running[@]}" -ge "$jobs" ]; do finish_one; done
  start_inputs=()
  [ -d "$corpus" ] && start_inputs=("$corpus")
  LSAN_OPTIONS="suppressions=$top/tools/lsan.supp" "$t" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="$work/$name/" "$work/$name/found" "${start_inputs[@]}" >"$work/$name.log" 2>&1 &
  running[$!]=$name
done
while [ "${#running[@]}" -gt 0 ]; do finish_one; done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
echo "all $count fuzz targets ran clean"
