#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz under libFuzzer, building build/fuzz
# (clang, ASan+UBSan, STARVANE_FUZZ) first when needed.
# Usage: tools/fuzz.sh TARGET SECONDS [LIBFUZZER OPTIONS...]
#        tools/fuzz.sh TARGET merge
# TARGET: level_parse level_run png_sprite bmp_sprite settings script.
# The committed corpus (tests/fuzz/corpus/TARGET) is read; new inputs go to
# build/fuzz/finds/TARGET, crashes to tests/fuzz/regressions/TARGET, where the
# suite replays them. "merge" folds the finds into the committed corpus,
# keeping only the inputs that reach code the others do not. FUZZ_JOBS=N runs N processes
# (-fork=N).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the level_run target changes folder: every path given is absolute
targets="level_parse level_run png_sprite bmp_sprite settings script"
if [ $# -lt 2 ] || [[ " $targets " != *" $1 "* ]]; then
  sed -n '4,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
target=$1 seconds=$2
shift 2
build=$root/build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARVANE_FUZZ=ON -DSTARVANE_TESTS=ON \
    -DSTARVANE_BENCH=OFF -DSTARVANE_WERROR=ON >/dev/null
fi
cmake --build "$build" -j 4 --target "fuzz_$target" >/dev/null

corpus=$root/tests/fuzz/corpus/$target
finds=$build/finds/$target
crashes=$root/tests/fuzz/regressions/$target
mkdir -p "$corpus" "$finds" "$crashes"
options=(-rss_limit_mb=2048 -timeout=25)
case $target in
  level_parse|level_run) options+=(-dict=$root/tests/fuzz/dict/level.dict) ;;
  script) options+=(-dict=$root/tests/fuzz/dict/script.dict) ;;
  settings) options+=(-dict=$root/tests/fuzz/dict/settings.dict) ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

if [ "$seconds" = merge ]; then
  fresh=$build/merged/$target
  rm -rf "$fresh"
  mkdir -p "$fresh"
  # Edges only, not their hit counts: the suite replays every file, so the
  # committed corpus stays small.
  "$build/bin/fuzz_$target" "${options[@]}" -use_counters=0 -merge=1 "$fresh" "$corpus" "$finds"
  rm -f "$corpus"/*
  cp "$fresh"/* "$corpus"/
  echo "$corpus: $(ls "$corpus" | wc -l) inputs, $(du -sh "$corpus" | cut -f1)"
  exit 0
fi
# Output of the target itself (warnings about each input) is dropped;
# libFuzzer's and the sanitizers' reports are kept.
jobs=${FUZZ_JOBS:-1}
fork=()
[ "$jobs" -gt 1 ] && fork=(-fork="$jobs" -ignore_crashes=1)
exec "$build/bin/fuzz_$target" "${options[@]}" "${fork[@]}" -close_fd_mask=3 \
  -max_total_time="$seconds" -artifact_prefix="$crashes/" "$@" "$finds" "$corpus"
