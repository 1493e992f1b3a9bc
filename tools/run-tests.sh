#!/usr/bin/env bash
# Installs what is needed, builds and runs every test:
#  1. one build with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
#     the engine, every test and every libFuzzer target; its unit,
#     end-to-end and fuzz-replay tests;
#  2. the threaded tests (and only what they link) with ThreadSanitizer;
#  3. the fuzz targets side by side, as many at once as there are cores, for
#     a fixed total time (VN_FUZZ_TOTAL_SECONDS, default 240) shared among
#     them, or VN_FUZZ_SECONDS each when that is given.
# Compiles go through ccache (its folder under the user's cache folder), so a
# second run on the same machine rebuilds only what changed. Each stage's
# time and the total are printed as they end and once more at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
jobs=$(nproc)

stage_names=()
stage_times=()
run_start=$(date +%s)
# stage NAME COMMAND...: runs the command and records how long it took.
stage() {
  local name=$1 start status=0
  shift
  echo "== $name"
  start=$(date +%s)
  "$@" || status=$?
  local took=$(($(date +%s) - start))
  stage_names+=("$name")
  stage_times+=("$took")
  printf '== %s: %dm%02ds\n' "$name" $((took / 60)) $((took % 60))
  return $status
}
summary() {
  local total=$(($(date +%s) - run_start)) i
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    printf '  %-28s %4dm%02ds\n' "${stage_names[$i]}" $((stage_times[i] / 60)) $((stage_times[i] % 60))
  done
  printf '  %-28s %4dm%02ds\n' "total" $((total / 60)) $((total % 60))
  if command -v ccache >/dev/null; then ccache --show-stats 2>/dev/null | grep -E '^(Cacheable|  Hits|  Misses)' || true; fi
}
trap summary EXIT

stage "install packages" tools/install-deps.sh

if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vnengine-ccache}
  # Paths inside the tree are hashed relative to it, so another clone of the
  # same commit hits the same entries; the precompiled test header needs the
  # sloppiness settings to be cached at all, and is hashed by the checksum
  # the build writes beside it (tests/CMakeLists.txt).
  export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  ccache --zero-stats >/dev/null
fi

# quiet COMMAND...: the command without its standard output.
quiet() { "$@" >/dev/null; }
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo)

stage "configure asan" quiet cmake -S . -B build/asan -G Ninja "${clang[@]}" -DVN_FUZZ=ON
stage "build asan" cmake --build build/asan -j "$jobs"
ctest_asan() {
  (cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -j "$jobs" --output-on-failure --timeout 600 "$@")
}
# Every test is in one of the sets below (label unit or threaded, e2e, fuzz).
unlabelled=$(cd build/asan && ctest -N -LE '^(unit|threaded|e2e|fuzz)$' | sed -n 's/^Total Tests: //p')
if [ "$unlabelled" != 0 ]; then
  (cd build/asan && ctest -N -LE '^(unit|threaded|e2e|fuzz)$')
  echo "tests without a set's label: add one"
  exit 1
fi
stage "tests: unit and threaded" ctest_asan -L '^(unit|threaded)$'
stage "tests: end to end" ctest_asan -L '^e2e$'
stage "tests: fuzz replays" ctest_asan -L '^fuzz$'

stage "configure tsan" quiet cmake -S . -B build/tsan -G Ninja "${clang[@]}" -DVN_TSAN=ON
stage "build tsan" cmake --build build/tsan -j "$jobs" --target vn_threaded_tests
stage "tests: threaded (tsan)" bash -c "cd build/tsan && TSAN_OPTIONS=halt_on_error=1 \
  ctest -j $jobs -L threaded --output-on-failure --timeout 600"

stage "fuzz" tools/fuzz-all.sh build/asan

echo "all tests passed"
