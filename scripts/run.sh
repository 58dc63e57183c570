#!/usr/bin/env bash
# Builds the application and starts it; arguments go to the program (a folder to open).
# Without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target korvelo
build_dir=${KORVELO_BUILD_DIR:-build}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a "$build_dir/Korvelo/korvelo" "$@"
fi
exec "$build_dir/Korvelo/korvelo" "$@"
