#!/usr/bin/env bash
# Installs what is missing, builds in Release, makes the content and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
ensure_packages "${STARVANE_GAME_PACKAGES[@]}"

# build/release is test.sh's build too, and its cache would keep the tests on.
# Warnings as errors stay as the cache has them (off unless test.sh ran), so
# that going from one script to the other does not rebuild everything.
echo "== configure build/release"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF -DSTARVANE_BENCH=OFF >/dev/null
echo "== build build/release"
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"

if [ -x build/release/Starvane/starvane ]; then
  echo "== starting the game"
  exec build/release/Starvane/starvane "$@"
fi
echo "== built the raster library (build/release/Starvane/libvexel.so); there is nothing to play yet"
