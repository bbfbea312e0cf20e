#!/usr/bin/env bash
# Rewrites the golden replays' committed results (tests/game/app/golden/*.golden)
# after a change that is meant to alter the game: the art, the levels or the
# rules. Say in the commit why they changed.
# Usage: tools/golden.sh [BUILD_DIR] [SHOTS_DIR]   (default build/release; with
# SHOTS_DIR the hashed frames are also written there as PNG, to look at)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target golden_tests starvane-headless >/dev/null
if [ $# -ge 2 ]; then
  mkdir -p "$2"
  export STARVANE_GOLDEN_SHOTS
  STARVANE_GOLDEN_SHOTS=$(cd "$2" && pwd)
fi
STARVANE_GOLDEN_UPDATE=1 "$build/bin/golden_tests"
git status --short tests/game/app/golden
