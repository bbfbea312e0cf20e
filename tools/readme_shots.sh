#!/usr/bin/env bash
# Rewrites the README's screenshots, docs/shots/*.png, from the headless game:
# tools/shots.sh's screens at half size (400 x 300), to keep the repository small.
# Usage: tools/readme_shots.sh [BUILD_DIR]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
art="$build/bin/starvane-art"
[ -x "$art" ] || { echo "no $art: build first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tools/shots.sh "$build" "$tmp" >/dev/null
mkdir -p docs/shots
for name in menu shop hulls level1 level2 level3 fight boss; do
  "$art" --half "$tmp/$name.png" "docs/shots/$name.png"
done
du -ch docs/shots/*.png | tail -1 | sed 's/\ttotal/ in docs\/shots/'
