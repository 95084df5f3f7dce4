#!/usr/bin/env bash
# Sets up (packages, build, demo content) and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR="${BUILD_DIR:-build}"
./setup.sh "$BUILD_DIR" "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300
