#!/usr/bin/env bash
# The verified copy against its peers on one disk in one run (BM_VerifiedCopyVsPeers): the
# same work by hand (cp, sync -f, sha256sum of card and copies) and rsync --fsync.
# Usage: bench/verified-copy-vs-cp.sh [folder on the disk to measure]
# It copies a 2 GB card of 25 MB files; KV_BENCH_BYTES=200000000 makes a quick run.
# Without a folder it measures a fresh folder under /var/tmp (a disk, where /tmp may be
# memory), removed afterwards.
# Prints the throughputs and ratios; exits 1 when the verified copy takes longer than the
# same work by hand, or reaches less than 0.9 of rsync's speed.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${KORVELO_BUILD_DIR:-build}/bench/korvelo-bench
[[ -x "$bench" ]] || cmake --build "${KORVELO_BUILD_DIR:-build}" -j2 --target korvelo-bench
report=$(mktemp)
scratch=
trap 'rm -f "$report"; [[ -z "$scratch" ]] || rm -rf "$scratch"' EXIT
if [[ -n "${1:-}" ]]; then
  folder=$1
else
  scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/korvelo-verified-copy.XXXXXX")
  folder=$scratch
fi
KV_BENCH_DIR=$folder "$bench" --benchmark_filter='BM_VerifiedCopyVsPeers' --benchmark_format=json >"$report"
python3 - "$report" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))["benchmarks"][0]
print(f"verified copy          {run['bytes_per_second'] / 1e6:8.1f} MB/s")
print(f"cp + sync + sha256sum  {run['same_work_MBps']:8.1f} MB/s   ratio {run['vs_same_work']:5.2f} (target at least 1.0)")
print(f"rsync --fsync          {run['rsync_MBps']:8.1f} MB/s   ratio {run['vs_rsync']:5.2f} (target at least 0.9)")
sys.exit(0 if run["vs_same_work"] >= 1.0 and run["vs_rsync"] >= 0.9 else 1)
PY
