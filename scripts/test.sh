#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build's tests (with a loopback
# Firebird server for those that go through one, stopped afterwards), then the
# 32-bit Windows build's tests under wine. OSTCONVERT_SKIP_WIN32=1 leaves the
# Windows part out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/firebird-server.sh start
status=0
OSTCONVERT_TEST_SERVER=1 ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
scripts/firebird-server.sh stop
[ "$status" -eq 0 ] || exit "$status"
if [ "${OSTCONVERT_SKIP_WIN32:-0}" != 1 ]; then
  scripts/win32-test.sh
fi
