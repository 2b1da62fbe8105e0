#!/usr/bin/env bash
# Sets up and builds the program folder when needed, then starts Vigitrax:
# ./run.sh [study]   (./test.sh builds the tests and benchmarks as well)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh" program >&2
build=${VIGITRAX_BUILD_DIR:-build}
# A build folder named relative to the checkout, as setup.sh reads it, or absolute.
[[ "$build" = /* ]] || build="$here/$build"
exec "$build/bin/vigitrax" "$@"
