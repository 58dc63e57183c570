#!/usr/bin/env bash
# Builds the suites with clang under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of their own, and runs the default test run there: a read past a buffer, a
# use after free or undefined behaviour ends the test that met it, with the report in its
# output. Pass ctest arguments after the script to run fewer, e.g. `-R 'EditMatch|SpaceSaver'`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVELO_SANITIZE_BUILD_DIR:-build-sanitize}

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELO_SANITIZE=ON -DKORVELO_BUILD_BENCH=OFF
fi
cmake --build "$build" -j4

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Leaks count as findings too, less those of system libraries listed with the reason.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0}
(($#)) || set -- -LE 'slow|fuzz'
ctest --test-dir "$build" --output-on-failure -j4 "$@"
