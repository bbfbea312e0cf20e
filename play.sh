#!/usr/bin/env bash
# Installs what is missing, builds the game in Release, makes the content and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
ensure_packages "${STARVANE_GAME_PACKAGES[@]}"

# build/release is test.sh's build too, and its cache would keep the tests on.
# Warnings as errors stay as the cache has them (off unless test.sh ran), so
# that going from one script to the other does not rebuild everything.
echo "== configure build/release"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSTARVANE_TESTS=OFF -DSTARVANE_BENCH=OFF >/dev/null
# Only what playing needs: the game, its library and its content.
echo "== build build/release: the game"
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" \
  --target starvane starvane_content_art starvane_content_sounds starvane_content_levels

game=build/release/Starvane/starvane
[ -x "$game" ] || { echo "== the build made no $game" >&2; exit 1; }
echo "== starting the game: $game (start it there next time; progress is kept in ~/.config/Starvane!/)"
exec "$game" "$@"
