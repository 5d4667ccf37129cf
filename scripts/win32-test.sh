#!/usr/bin/env bash
# Installs what is missing, cross-builds the 32-bit Windows program and tests it
# under wine: the unit tests through CTest, then the window smoke test in Xvfb.
# It also makes the zip for Windows (scripts/win32-package.sh) and checks it.
# The smoke test's screenshots stay in build-win32/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."

step_start=$(date +%s)
timings=()
step_done() {
  local now
  now=$(date +%s)
  timings+=("$1 $((now - step_start)) s")
  step_start=$now
}

scripts/win32-setup.sh
step_done set-up
scripts/win32-build.sh
file build-win32/ostconvert.exe | grep -q 'PE32 executable (GUI) Intel 80386' ||
  { echo "build-win32/ostconvert.exe is no 32-bit Windows program" >&2; exit 1; }
step_done build
zip_file=$(scripts/win32-package.sh)
unzip -tq "$zip_file"
tests/package/win32_zip_test.py "$zip_file" build-win32 config/win32-readme.txt
step_done zip

source tests/win32/wine-session.sh
trap wine_session_stop EXIT
wine_session_start build-win32
step_done "wine session"

ctest --test-dir build-win32 --output-on-failure --timeout 180
step_done "unit tests"
tests/win32/smoke_test.sh build-win32
step_done "smoke test"

echo "Windows steps: $(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
