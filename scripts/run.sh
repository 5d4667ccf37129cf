#!/usr/bin/env bash
# Sets up, builds and opens the window (embedded Firebird: no server needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/ostconvert "$@"
