#!/usr/bin/env bash
# Builds the libFuzzer targets of the hand-written readers (tests/fuzz) with clang, the
# library instrumented under them, and runs each for a bounded time, seeded with the camera
# samples. Usage: scripts/fuzz.sh [seconds per fuzzer, default 60]. A finding leaves its
# input in the build folder and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${KORVELO_FUZZ_BUILD_DIR:-build-fuzz}
samples=../shared/fixtures/camera-samples

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELO_FUZZING=ON -DKORVELO_BUILD_BENCH=OFF
fi
cmake --build "$build" --target fuzzers -j4

seed() { # fuzzer, then sample patterns; hand-made seeds in tests/fuzz/seeds/<fuzzer> join them
  local fuzzer=$1
  shift
  mkdir -p "$build/seeds/$fuzzer" "$build/corpus/$fuzzer"
  for pattern in "$@"; do
    cp -f "$samples"/$pattern "$build/seeds/$fuzzer/" 2>/dev/null || true
  done
  if [[ -d tests/fuzz/seeds/$fuzzer ]]; then
    cp -f tests/fuzz/seeds/"$fuzzer"/* "$build/seeds/$fuzzer/"
  fi
}
seed cr3_boxes '*.cr3' '*.heic' '*.mov'
seed psd_resources '*.psd' '*.tif'
seed jpeg_markers 'IPTC.jpg' 'PhotoMechanic.jpg' 'ExifTool.jpg' 'Canon.jpg'
seed jpeg_xmp 'ExtendedXMP.jpg' 'XMP.jpg' 'IPTC.jpg' 'Canon.jpg' 'Nikon.jpg'
seed tiff_heif_items '*.tif' '*.heic'
seed c2pa_store 'Canon.jpg' 'ExifTool.tif'
seed bmff_store '*.heic' '*.mov' '*.mp4'
cp -f ../shared/fixtures/c2pa/video1.mp4 "$build/seeds/bmff_store/"
seed spacesaver_engine 'NikonD70.jpg' 'GPS.jpg' 'Canon.jpg'
cp -f ../shared/fixtures/ssimulacra2/*.q75.jpg "$build/seeds/spacesaver_engine/"
seed camera_recordings '*.mov' '*.mp4'
seed pano_metadata
# Ratings live in XMP text, IFD0 and the Sony and Fujifilm maker notes (the samples carry
# none of the last two with stars; the hand-made seeds do).
seed camera_rating 'Sony.jpg' 'FujiFilm.jpg' 'FujiFilm.raf' 'XMP.jpg' 'ExifTool.jpg' 'Nikon.nef' 'Panasonic.rw2' \
  'Olympus.jpg' 'Pentax.jpg' 'CanonRaw.cr2' 'DNG.dng'

for fuzzer in cr3_boxes psd_resources jpeg_markers jpeg_xmp tiff_heif_items c2pa_store bmff_store camera_rating spacesaver_engine camera_recordings pano_metadata; do
  echo "== $fuzzer for ${seconds}s"
  # A single allocation of more than 256 MiB counts as a finding: no reader may allocate
  # more than a small input could hold.
  (cd "$build" && "tests/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=262144 -malloc_limit_mb=256 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus/$fuzzer" "seeds/$fuzzer")
done
