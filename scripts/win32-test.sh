#!/usr/bin/env bash
# Installs what is missing, cross-builds the 32-bit Windows programs (the window
# and ostconvert-cli.exe) and tests them under wine: the unit tests through CTest
# (with real runs of the core and of ostconvert-cli.exe through the fbclient.dll
# bridge to the loopback Firebird server, started when it is not running and
# then stopped again; a server that was running is left running), then the
# window smoke test in Xvfb, which ends with a real run. It also makes the zip
# for Windows (scripts/win32-package.sh) and checks it. The smoke test's
# screenshots stay in build-win32/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
# xdotool types the smoke test's path into the window by the locale's characters;
# under the C locale of a fresh machine (no LANG) nothing reached the field.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac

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
file build-win32/ostconvert-cli.exe | grep -q 'PE32 executable (console) Intel 80386' ||
  { echo "build-win32/ostconvert-cli.exe is no 32-bit Windows console program" >&2; exit 1; }
step_done build
zip_file=$(scripts/win32-package.sh)
unzip -tq "$zip_file"
version=$(sed -n 's/^project(ostconvert VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
tests/package/win32_zip_test.py "$zip_file" build-win32 config/win32-readme.txt "$version"
step_done zip

# The real runs (through the fbclient.dll bridge) go to the loopback server; a
# server that this script had to start, it stops again.
started_server=0
if ! scripts/firebird-server.sh status; then
  scripts/firebird-server.sh start
  started_server=1
fi
end_session() {
  wine_session_stop
  [ "$started_server" -eq 0 ] || scripts/firebird-server.sh stop
}

source tests/win32/wine-session.sh
trap end_session EXIT
wine_session_start build-win32
step_done "wine session"

ctest --test-dir build-win32 --output-on-failure --timeout 180
step_done "unit tests"
tests/win32/smoke_test.sh build-win32
step_done "smoke test"

echo "Windows steps: $(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
