#!/usr/bin/env bash
# Writes the screens worth looking at after a change to the art, the levels or
# the menus: the main menu, the shop, a shop list, each level at its start and
# a fight in level 1.
# Usage: tools/shots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/release, shots)
set -euo pipefail
build=${1:-build/release}
out=${2:-shots}
game="$build/Starvane/starvane-headless"
[ -x "$game" ] || { echo "no $game: build first" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Enter on "Играть", Up onto "Вперед!", Enter: the mission starts.
cat >"$tmp/start.txt" <<'SCRIPT'
1 key down 13
2 key up 13
21 key down 38
22 key up 38
41 key down 13
42 key up 13
45 mouse 600 250
SCRIPT
# Enter on "Играть", Down from "Назад" onto the first category, Enter: the hull list.
cat >"$tmp/shop.txt" <<'SCRIPT'
1 key down 13
2 key up 13
21 key down 40
22 key up 40
41 key down 13
42 key up 13
SCRIPT

run() { # level, script, frames, shots...
  local level=$1 script=$2 frames=$3; shift 3
  local cfg="$tmp/config-$level-$RANDOM"
  mkdir -p "$cfg/Starvane!"
  printf '[Progress]\nLevel=%s\n' "$level" >"$cfg/Starvane!/settings.ini"
  local args=()
  for s in "$@"; do args+=(--shot "$s"); done
  XDG_CONFIG_HOME="$cfg" "$game" --frames "$frames" --input "$tmp/$script" "${args[@]}" >/dev/null
}

# The first Enter acts within its own frame: the menu is shot from a run
# without input.
: >"$tmp/none.txt"
run 1 none.txt 10 "10:$out/menu.png"
run 1 shop.txt 60 "30:$out/shop.png" "60:$out/hulls.png"
for level in 1 2 3; do
  run "$level" start.txt 120 "120:$out/level$level.png"
done

# The enemies where they live: the same levels with the start point moved next
# to them (a copy of the game folder; the CR LF line ends stay as they are).
view() { # name, level, x, y
  local data="$tmp/data-$1"
  cp -r "$(dirname "$game")" "$data"
  sed -i "s/^info_start|[-0-9]*|[-0-9]*/info_start|$3|$4/" "$data/$2.smf"
  local saved=$game
  game="$data/starvane-headless"
  run "$2" start.txt 75 "75:$out/$1.png"
  game=$saved
}
view drones 1 1725 2000
view asteroids 1 1450 600
view turrets 3 1375 1475
view boss 3 1650 900
# A fight: the golden replay of level 1, three drones firing back.
golden=$(cd "$(dirname "$0")/.." && pwd)/tests/game/app/golden
cfg="$tmp/config-fight"
mkdir -p "$cfg/Starvane!"
cp "$golden/level1_fight.ini" "$cfg/Starvane!/settings.ini"
XDG_CONFIG_HOME="$cfg" "$game" --replay "$golden/level1_fight.replay" --frames 900 \
  --shot "900:$out/fight.png" >/dev/null
echo "shots in $out: menu shop hulls level1 level2 level3 drones asteroids turrets boss fight (.png)"
