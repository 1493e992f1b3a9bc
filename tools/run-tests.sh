#!/usr/bin/env bash
# Installs what is needed, builds and runs every test:
#  1. the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, all tests;
#  2. the threaded tests with ThreadSanitizer;
#  3. the fuzz targets with libFuzzer, each for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${VN_FUZZ_SECONDS:-20}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVN_SANITIZE=ON
cmake --build build/asan -j "$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure --timeout 600)

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVN_TSAN=ON
cmake --build build/tsan -j "$jobs"
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j "$jobs" -L threaded --output-on-failure --timeout 600)

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVN_FUZZ=ON -DVN_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz -j "$jobs"
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "build/fuzz/work/$name"
  echo "fuzzing $name for ${fuzz_seconds}s"
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "build/fuzz/work/$name" \
    $( [ -d "$corpus" ] && echo "$corpus" ) >"build/fuzz/work/$name.log" 2>&1 ||
    { tail -50 "build/fuzz/work/$name.log"; exit 1; }
done
echo "all tests passed"
