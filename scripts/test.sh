#!/usr/bin/env bash
# Sets up, builds and runs every test. A loopback Firebird server is started for
# the tests that go through one, and stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/firebird-server.sh start
trap 'scripts/firebird-server.sh stop' EXIT
export OSTCONVERT_TEST_SERVER=1
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
