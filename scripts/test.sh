#!/usr/bin/env bash
# Builds everything and runs the default test run (every suite but the "slow" and "fuzz"
# labels). Pass extra ctest arguments after the script, e.g. `-L slow`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${KORVELO_BUILD_DIR:-build}
if (($#)); then
  ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
else
  ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" -LE 'slow|fuzz'
fi
