#!/usr/bin/env bash
# Builds the suite and runs its main job: packs a sample installation into a setup program and
# shows where the programs and the machine's root are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Its own build folder: the test builds (build/gcc, build/asan) keep their settings.
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF
cmake --build build/run -j "$(nproc)"
if [ -x scripts/demo.sh ]; then
  bash scripts/demo.sh build/run
fi
