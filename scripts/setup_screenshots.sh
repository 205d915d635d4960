#!/usr/bin/env bash
# Makes the pictures of setup in docs/setup/: the demo setup (scripts/demo_setup.sh) run headless
# on a fresh machine root of its own.
#
#   bash scripts/setup_screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gcc}
cmake --build "$build" --target setup suite_pack setup_demo_art diary unwise
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p docs/setup
WINROOT=$root bash scripts/demo_setup.sh "$build" --screenshots docs/setup
