#!/usr/bin/env bash
# Builds the suite and runs its main job: packs a sample installation into a setup program and
# shows where the programs and the machine's root are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF
cmake --build build/gcc -j "$(nproc)"
if [ -x scripts/demo.sh ]; then
  bash scripts/demo.sh build/gcc
fi
