#!/usr/bin/env bash
# Builds everything four times (with ASan+UBSan under gcc and under clang,
# optimised with clang, optimised with gcc) and runs every test in each,
# warnings being errors.
set -uo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
ensure_packages "${STARVANE_GAME_PACKAGES[@]}" "${STARVANE_TEST_PACKAGES[@]}" || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0

build() { # dir, cmake args...
  local dir=$1; shift
  echo "== configure $dir"
  # Every choice is given, so that a cache left by play.sh or by hand cannot
  # turn the tests off; a missing test package fails here instead of skipping.
  cmake -S . -B "$dir" -DSTARVANE_WERROR=ON -DSTARVANE_REQUIRE_TESTS=ON -DSTARVANE_TESTS=ON "$@" >/dev/null || {
    failures+=("configuring $dir")
    return 1
  }
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs" || {
    failures+=("building $dir")
    return 1
  }
}

failures=()

run_tests() { # dir
  echo "== test $1"
  rm -f "$1/Testing/Temporary/LastTestsFailed.log"
  ctest --test-dir "$1" -LE soak -j "$jobs" --output-on-failure && return 0
  local failed=$1/Testing/Temporary/LastTestsFailed.log
  if [ -s "$failed" ]; then
    while read -r line; do failures+=("test in $1: $line"); done <"$failed"
  else
    failures+=("tests in $1")
  fi
  return 1
}

if build build/sanitize -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARVANE_SANITIZE=ON -DSTARVANE_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests build/sanitize || status=1
else
  status=1
fi

# clang's UBSan also checks float-to-integer conversions, which gcc's does not.
if build build/sanitize-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARVANE_SANITIZE=ON -DSTARVANE_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests build/sanitize-clang || status=1
else
  status=1
fi

# clang warns where gcc does not, and compiles the fast paths its own way.
if build build/clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Release -DSTARVANE_SANITIZE=OFF -DSTARVANE_BENCH=ON; then
  run_tests build/clang || status=1
else
  status=1
fi

# The optimised gcc build runs last so that its summary ends the output.
if build build/release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=Release -DSTARVANE_SANITIZE=OFF -DSTARVANE_BENCH=ON; then
  run_tests build/release || status=1
else
  status=1
fi

if [ $status -ne 0 ]; then
  # A CI log keeps the end of the output: what failed, in every build, goes
  # there, with a second run of each failed test (which changes no verdict).
  for dir in build/sanitize build/sanitize-clang build/clang build/release; do
    if [ -s "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
      echo "== once more, what failed in $dir"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --rerun-failed --output-on-failure 2>&1 | tail -n 60
    fi
  done
  for failure in "${failures[@]}"; do echo "== failed: $failure"; done
  echo "== FAILED"
fi
exit $status
