#!/usr/bin/env bash
# Builds the suite twice (g++, then clang with AddressSanitizer and UndefinedBehaviorSanitizer and the
# fuzz targets) and runs every test, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-15}

echo "== g++ build"
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DSUITE_WERROR=ON \
  -DSUITE_TESTS=ON -DSUITE_BENCH=ON -DSUITE_SANITIZE=OFF -DSUITE_FUZZ=OFF
cmake --build build/gcc -j "$jobs"
echo "== tests (g++)"
ctest --test-dir build/gcc --no-tests=error --output-on-failure -j "$jobs"

echo "== clang sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DSUITE_SANITIZE=ON -DSUITE_FUZZ=ON -DSUITE_BENCH=OFF -DSUITE_WERROR=ON -DSUITE_TESTS=ON
cmake --build build/asan -j "$jobs"
echo "== tests (clang, ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --no-tests=error --output-on-failure -j "$jobs"

fuzzers=$(find build/asan -type f -executable -name 'fuzz_*' ! -path '*/CMakeFiles/*' | sort)
if [ -n "$fuzzers" ]; then
  echo "== fuzz targets, ${fuzz_seconds}s each"
  for f in $fuzzers; do
    name=$(basename "$f")
    corpus=fuzz/corpus/${name#fuzz_}
    work=$(mktemp -d)
    mkdir -p "$work"/corpus "$work"/tmp
    if [ -d "$corpus" ]; then cp -r "$corpus"/. "$work"/corpus/; fi
    # A target may name further libFuzzer flags (one per line) in fuzz/corpus/<name>.options.
    extra=()
    if [ -f "$corpus.options" ]; then mapfile -t extra < <(grep -v '^\s*\(#\|$\)' "$corpus.options"); fi
    echo "-- $name"
    TMPDIR="$work/tmp" "$f" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${extra[@]}" "$work"/corpus 2>&1 | tail -n 5
    rm -rf "$work"
  done
fi
echo "== all tests passed"
