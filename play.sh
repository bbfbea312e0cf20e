#!/usr/bin/env bash
# Installs what is missing, builds in Release, makes the content and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
ensure_packages "${STARVANE_PACKAGES[@]}"

echo "== configure build/release"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
echo "== build build/release"
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"

if [ -x build/release/Starvane/starvane ]; then
  echo "== starting the game"
  exec build/release/Starvane/starvane "$@"
fi
echo "== built the raster library (build/release/bin/libvexel.so); there is nothing to play yet"
