#!/usr/bin/env bash
# Sets up, checks the sources' format, builds and runs every test: the Linux build's tests (again
# under the sanitizers, then the fuzz targets briefly), then the 32-bit
# Windows build's tests under wine, with a loopback Firebird server for the tests
# that go through one, stopped at the end. OSTCONVERT_SKIP_WIN32=1 leaves the
# Windows part out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/build.sh
# The server goes on every way out: a failed start, a failed test, an interrupt.
trap 'scripts/firebird-server.sh stop' EXIT
scripts/firebird-server.sh start
OSTCONVERT_TEST_SERVER=1 ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
scripts/sanitize-test.sh  # the same suites again, built with clang under ASan and UBSan (build-asan/)
scripts/fuzz.sh # the fuzz targets of the pure units, a few seconds each (tests/fuzz/)
if [ "${OSTCONVERT_SKIP_WIN32:-0}" != 1 ]; then
  # The server stays up: the Windows build's tests go through it as well.
  scripts/win32-test.sh
fi
