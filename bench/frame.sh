#!/usr/bin/env bash
# Whole frames: the timedemos of bench/timedemo (level 1 crossing chunk borders
# every way, the scrolling level 2, the boss fight of level 3, a stress level
# at the loader's limits), then the raster benchmark, in one table.
# Usage: bench/frame.sh [BUILD_DIR] [ROUNDS]   (default build/release, 3 rounds;
# each row is the round with the median median)
# TIMEDEMO_OPTIONS adds options to each run (e.g. "--threads 1", under
# taskset -c N for one core); FRAME_TIMES=DIR keeps each run's frame times
# (DIR/NAME-ROUND.txt: frame, ms, chunks finished, of them late, chunk rows
# built, sky layers built) and lists the slowest frames of the row's round.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${2:-3}
game="$build/Starvane"
[ -x "$game/starvane-headless" ] || { echo "no $game/starvane-headless: build first" >&2; exit 1; }
tmp=$(mktemp -d)
[ -n "${FRAME_TIMES:-}" ] && mkdir -p "$FRAME_TIMES" && FRAME_TIMES=$(cd "$FRAME_TIMES" && pwd)
trap 'rm -rf "$tmp"' EXIT

# A copy of the game folder whose level 1 is the stress level.
cp -r "$game" "$tmp/stress"
python3 bench/timedemo/stress_level.py "$tmp/stress/1.smf"
# Level 3 starts in the boss's hall.
cp -r "$game" "$tmp/boss"
sed -i 's/^info_start|[-0-9]*|[-0-9]*/info_start|1575|880/' "$tmp/boss/3.smf"

field() { # text, sed pattern with one group
  sed -n "s/.*$2.*/\1/p" <<<"$1"
}

run() { # name, data folder, frames
  local name=$1 data=$2 frames=$3
  local cfg="$tmp/cfg-$name" lines=() extra=()
  mkdir -p "$cfg/Starvane!"
  for r in $(seq "$rounds"); do
    cp "bench/timedemo/$name.ini" "$cfg/Starvane!/settings.ini"
    extra=()
    [ -n "${FRAME_TIMES:-}" ] && extra=(--frame-times "$FRAME_TIMES/$name-$r.txt")
    # shellcheck disable=SC2086
    lines+=("$r $(XDG_CONFIG_HOME="$cfg" "$data/starvane-headless" --data "$data" --frames "$frames" \
      --input "bench/timedemo/$name.input" --timedemo ${TIMEDEMO_OPTIONS:-} "${extra[@]}" | tr '\n' ' ')")
  done
  # The round whose median is the median of the rounds.
  local line
  line=$(for l in "${lines[@]}"; do echo "$(field "$l" 'median \([0-9.]*\) ms') $l"; done | sort -g |
    sed -n "$(( (rounds + 1) / 2 ))p" | cut -d' ' -f2-)
  local round=${line%% *}
  line=${line#* }
  printf "%-8s %9s %9s %9s %9s %9s %9s\n" "$name" "$(field "$line" ' \([0-9.]*\) fps')" \
    "$(field "$line" 'median \([0-9.]*\) ms')" "$(field "$line" 'p99 \([0-9.]*\) ms')" \
    "$(field "$line" 'median \([0-9.]*\) copies')" "$(field "$line" 'p99 \([0-9.]*\) copies')" \
    "$(field "$line" 'peak memory \([0-9.]*\) MiB')"
  if [ -n "${FRAME_TIMES:-}" ]; then
    echo "  slowest (frame ms chunks late rows sky): $(grep -v '^#' "$FRAME_TIMES/$name-$round.txt" | sort -k2 -g -r |
      head -n $(( (frames + 99) / 100 + 2 )) | tr '\n' ',' | sed 's/,$//; s/,/, /g')"
  fi
}

printf "%-8s %9s %9s %9s %9s %9s %9s\n" timedemo fps "med ms" "p99 ms" "med cp" "p99 cp" "peak MiB"
run level1 "$game" 1700
run level2 "$game" 1000
run level3 "$tmp/boss" 800
run stress "$tmp/stress" 700

if [ -x "$build/bin/raster_bench" ]; then
  echo
  "$build/bin/raster_bench" --benchmark_min_time=0.05 2>/dev/null | tail -n 40
fi
