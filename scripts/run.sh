#!/usr/bin/env bash
# Sets up, builds and opens the window (embedded Firebird: no server needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ "$(id -u)" -ne 0 ] && ! id -nG | tr ' ' '\n' | grep -qx firebird; then
  echo "note: the embedded Firebird engine needs you in the group firebird:" >&2
  echo "      sudo adduser \"\$USER\" firebird   (then log in again)" >&2
fi
exec build/ostconvert "$@"
