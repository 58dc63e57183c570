#!/usr/bin/env bash
# Builds everything and runs the default test run (every suite but the "slow", "fuzz" and
# "sanitize" labels). Pass extra ctest arguments after the script, e.g. `-L slow`.
# Ends by saying how many tests skipped themselves and why (an ordinary user can't mount
# or set the immutable flag); with KORVELO_REQUIRE_EVERY_TEST=1 (CI) a skip fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${KORVELO_BUILD_DIR:-build}
results="$PWD/$build_dir/Testing/results.xml"
rm -f "$results"
(($#)) || set -- -LE 'slow|fuzz|sanitize'
status=0
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --output-junit "$results" "$@" || status=$?
refuse=()
[[ "${KORVELO_REQUIRE_EVERY_TEST:-}" == 1 ]] && refuse=(--refuse)
python3 scripts/skipped-tests.py "$results" "${refuse[@]}" || status=1
exit "$status"
