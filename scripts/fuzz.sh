#!/usr/bin/env bash
# Builds the libFuzzer targets of the hand-written readers (tests/fuzz) with clang, the
# library instrumented under them, and runs each for a bounded time, seeded with every
# camera sample. Usage: scripts/fuzz.sh [seconds per fuzzer, default 60], or
# scripts/fuzz.sh --build-only (the default test run's check that the targets still build,
# and that a suite still links as the sanitized builds link it). A finding leaves its input
# in the build folder and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVELO_FUZZ_BUILD_DIR:-build-fuzz}
samples=../shared/fixtures/camera-samples

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELO_FUZZING=ON -DKORVELO_BUILD_BENCH=OFF
fi
if [[ "${1:-}" == --build-only ]]; then
  # Two suites too, for what clang links otherwise than GCC: PlatformTests, because like every
  # sanitized build this one links the lazily loaded libraries themselves instead of their
  # stand-ins, and every suite reuses PlatformTests' precompiled headers; SpaceSaverTests,
  # because it calls Space Saver's functions built for several processors from other files.
  # Both compile little beside the library the fuzz targets need already.
  cmake --build "$build" --target fuzzers PlatformTests SpaceSaverTests -j4
  exit 0
fi
cmake --build "$build" --target fuzzers -j4
seconds=${1:-60}

fuzzers=(cr3_boxes psd_resources jpeg_markers jpeg_xmp tiff_heif_items c2pa_store bmff_store camera_rating
  spacesaver_engine camera_recordings pano_metadata)
# Hand-made seeds in tests/fuzz/seeds/<fuzzer> join the samples: ratings, for one, live in
# the Sony and Fujifilm maker notes too, and no sample carries stars there.
for fuzzer in "${fuzzers[@]}"; do
  mkdir -p "$build/seeds/$fuzzer" "$build/corpus/$fuzzer"
  cp -f "$samples"/* "$build/seeds/$fuzzer/"
  if [[ -d tests/fuzz/seeds/$fuzzer ]]; then
    cp -f tests/fuzz/seeds/"$fuzzer"/* "$build/seeds/$fuzzer/"
  fi
done
cp -f ../shared/fixtures/c2pa/video1.mp4 "$build/seeds/bmff_store/"
# Small pictures with fuller scan data than the samples' 8 x 8 thumbnails; the engine's
# target refuses larger ones (spacesaver_engine.cpp).
cp -f ../shared/fixtures/ssimulacra2/{nikond70,flir_thumb,fujifilm_thumb,exiftool_preview}.q75.jpg "$build/seeds/spacesaver_engine/"

for fuzzer in "${fuzzers[@]}"; do
  echo "== $fuzzer for ${seconds}s"
  # A single allocation of more than 256 MiB counts as a finding: no reader may allocate
  # more than a small input could hold.
  (cd "$build" && "tests/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=262144 -malloc_limit_mb=256 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus/$fuzzer" "seeds/$fuzzer")
done
