#!/usr/bin/env bash
# Sets up and builds when needed, then runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "${VIGITRAX_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" "$@"
