#!/usr/bin/env bash
# Times a build from nothing as a new user meets it: a fresh clone of this checkout's HEAD,
# an empty ccache, and scripts/build.sh's build (everything, as scripts/test.sh builds it,
# or with --program only what scripts/run.sh builds). Prints the minutes.
# Usage: scripts/build-time.sh [--cores N] [--program]
#   --cores N   the build runs on the first N cores only (taskset), as on an N-core machine
#   --program   only the program and the modules it loads (scripts/run.sh's build)
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)
target=()
while (($#)); do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --program) target=(--target korvelo); shift ;;
    *) echo "usage: $0 [--cores N] [--program]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh

work=$(mktemp -d "${TMPDIR:-/var/tmp}/korvelo-build-time.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-hardlinks . "$work/korvelo"
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"

load=$(cut -d' ' -f1 /proc/loadavg)
start=$(date +%s)
taskset -c "0-$((cores - 1))" bash "$work/korvelo/scripts/build.sh" "${target[@]}" >"$work/build.log" 2>&1 || {
  tail -40 "$work/build.log" >&2
  exit 1
}
seconds=$(($(date +%s) - start))
steps=$(grep -c '^\[' "$work/build.log" || true)
printf 'Fresh build%s on %d cores: %d min %02d s (%d steps, load before %s)\n' \
  "${target:+ of the program}" "$cores" $((seconds / 60)) $((seconds % 60)) "$steps" "$load"
# (the moment the program itself was linked, from ninja's log, in milliseconds from its start)
awk '$4 == "Korvelo/korvelo" { printf "The program was ready after %d min %02d s\n", $2 / 60000, ($2 / 1000) % 60 }' \
  "$work/korvelo/build/.ninja_log"
