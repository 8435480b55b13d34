#!/usr/bin/env bash
# Installs what is missing, builds (Release) and plays: a window when a display is there,
# otherwise a headless run of the built-in player over three stages that writes a screenshot
# and says where it went.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target poise
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/poise "$@"
fi
shot="$PWD/build/poise-screenshot.png"
echo "play: no display found; the built-in player plays three stages headless and takes a screenshot"
./build/poise --headless --autoplay --stages 3 --screenshot "$shot" "$@"
echo "play: screenshot written to $shot"
