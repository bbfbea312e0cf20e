#!/usr/bin/env bash
# Builds everything twice (optimised, and with ASan+UBSan) and runs every test.
set -uo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
ensure_packages "${STARVANE_GAME_PACKAGES[@]}" "${STARVANE_TEST_PACKAGES[@]}" || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0

build() { # dir, cmake args...
  local dir=$1; shift
  echo "== configure $dir"
  cmake -S . -B "$dir" "$@" >/dev/null || return 1
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs" || return 1
}

run_tests() { # dir
  echo "== test $1"
  ctest --test-dir "$1" -LE soak -j "$jobs" --output-on-failure
}

if build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARVANE_SANITIZE=ON -DSTARVANE_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests build/sanitize || status=1
else
  status=1
fi

# The optimised build runs last so that its summary ends the output.
if build build/release -DCMAKE_BUILD_TYPE=Release; then
  run_tests build/release || status=1
else
  status=1
fi

if [ $status -ne 0 ]; then echo "== FAILED"; fi
exit $status
