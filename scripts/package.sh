#!/usr/bin/env bash
# Builds the Debian package of the program: korvelo_VERSION_ARCH.deb in the package build's
# folder (KORVELO_PACKAGE_BUILD_DIR, build-package unless set), which is configured for
# /usr, without the tests and benchmarks, and with no update feed of its own: the package
# manager brings its updates. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build_dir=${KORVELO_PACKAGE_BUILD_DIR:-build-package}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVELO_BUILD_TESTS=OFF -DKORVELO_BUILD_BENCH=OFF -DKORVELO_UPDATE_FEED= >/dev/null
nice -n 5 cmake --build "$build_dir" -j "${KORVELO_PACKAGE_JOBS:-8}"
rm -f "$build_dir"/korvelo_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/korvelo_*.deb
