#!/usr/bin/env bash
# Builds the suites with clang under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of their own, and runs the default test run there: a read past a buffer, a
# use after free or undefined behaviour ends the test that met it, with the report in its
# output. With --thread first, under ThreadSanitizer instead (build-sanitize-thread): a data
# race ends the test that met it. Pass ctest arguments after that to run fewer, e.g.
# `-R 'EditMatch|SpaceSaver'`.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers=address,undefined
build=${KORVELO_SANITIZE_BUILD_DIR:-build-sanitize}
if [[ "${1:-}" == --thread ]]; then
  shift
  sanitizers=thread
  build=${KORVELO_SANITIZE_BUILD_DIR:-build-sanitize}-thread
fi

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELO_SANITIZE=ON -DKORVELO_SANITIZERS="$sanitizers" -DKORVELO_BUILD_BENCH=OFF
fi
cmake --build "$build" -j4

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Leaks count as findings too, less those of system libraries listed with the reason.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0}
if [[ $sanitizers == thread ]]; then
  # The first race ends the test; races inside system libraries are listed with the reason.
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/sanitize-threads.supp:print_suppressions=0}
  # Qt's process starts through fork() (tests/sanitize/ProcessesWithoutPidfd.c), and what
  # Qt's thread pool, its futures, Qt Concurrent's engines and OpenCV's parallel loops hand
  # over is told to the sanitizer (tests/sanitize/ThreadPoolHandOver.cpp, FutureHandOver.cpp,
  # ConcurrentEngineHandOver.cpp, ParallelLoopHandOver.cpp).
  export LD_PRELOAD=$PWD/$build/tests/libkorvelo-processes-without-pidfd.so:$PWD/$build/tests/libkorvelo-qt-hand-overs.so
fi
# The default run, less the check that builds the fuzz targets in a build of their own.
(($#)) || set -- -LE 'slow|fuzz|build'
ctest --test-dir "$build" --output-on-failure -j4 "$@"
