#!/usr/bin/env bash
# Installs what is missing, cross-builds the 32-bit Windows program and tests it
# under wine: the unit tests through CTest, then the window smoke test in Xvfb.
# The smoke test's screenshots stay in build-win32/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/win32-setup.sh
scripts/win32-build.sh

source tests/win32/wine-session.sh
trap wine_session_stop EXIT
wine_session_start build-win32

ctest --test-dir build-win32 --output-on-failure --timeout 180
tests/win32/smoke_test.sh build-win32
