#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exit status is CTest's.
# BUILD_DIR and POISE_CMAKE_ARGS choose another build (the sanitizer run uses them).
set -uo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh || exit 1
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} ${POISE_CMAKE_ARGS:-} >/dev/null || exit 1
cmake --build "$BUILD_DIR" -j "$JOBS" || exit 1
cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 600
