#!/usr/bin/env bash
# Verified copy against cp + sync + a cache-dropped sha256sum, on one disk in one run.
# Usage: bench/verified-copy-vs-cp.sh [--full] [folder on the disk to measure]
#   --full  copies 2 GB of 25 MB files instead of the default 200 MB.
# Without a folder it measures a fresh folder under /var/tmp (a disk, where /tmp may be
# memory), removed afterwards.
# Prints both throughputs and their ratio; exits 1 when the verified copy reaches less
# than 0.85 of the manual way.
set -euo pipefail
cd "$(dirname "$0")/.."
bytes=200000000
if [[ "${1:-}" == "--full" ]]; then
  bytes=2000000000
  shift
fi
bench=${KORVELO_BUILD_DIR:-build}/bench/korvelo-bench
[[ -x "$bench" ]] || cmake --build "${KORVELO_BUILD_DIR:-build}" -j4 --target korvelo-bench
report=$(mktemp)
scratch=
trap 'rm -f "$report"; [[ -z "$scratch" ]] || rm -rf "$scratch"' EXIT
if [[ -n "${1:-}" ]]; then
  folder=$1
else
  scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/korvelo-verified-copy.XXXXXX")
  folder=$scratch
fi
KV_BENCH_BYTES=$bytes KV_BENCH_DIR=$folder "$bench" --benchmark_filter='25MBFiles' \
  --benchmark_min_time=1 --benchmark_format=json >"$report"
python3 - "$report" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["bytes_per_second"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
verified = runs["BM_VerifiedCopy25MBFiles"]
manual = runs["BM_CpSyncSha256sum25MBFiles"]
ratio = verified / manual
print(f"verified copy         {verified / 1e6:8.1f} MB/s")
print(f"cp + sync + sha256sum {manual / 1e6:8.1f} MB/s")
print(f"ratio                 {ratio:8.2f} (target at least 0.85)")
sys.exit(0 if ratio >= 0.85 else 1)
PY
