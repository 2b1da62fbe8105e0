#!/usr/bin/env bash
# Sets up and builds when needed, then starts Vigitrax: ./run.sh [study]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh" >&2
exec "$here/${VIGITRAX_BUILD_DIR:-build}/bin/vigitrax" "$@"
