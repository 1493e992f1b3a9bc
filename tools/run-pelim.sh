#!/usr/bin/env bash
# Installs what is needed, builds PELIM and plays its demo data.
# Extra arguments go to the program (for example --headless --max-ms 5000).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target pelim pelim_demo
exec build/release/bin/pelim "$@" build/release/demo/pelim
