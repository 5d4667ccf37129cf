#!/usr/bin/env bash
# Sets up, builds the benchmark in Release (into build-release/) and runs it with
# a Firebird server of its own for the loopback-server figures. Extra arguments go
# to the benchmark (--runs N, --quick, ...). Needs root (or sudo) for the private
# server's namespaces.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTCONVERT_TESTS=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" --target ostconvert-bench ostconvert-cli
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -E)
exec "${sudo[@]}" tests/fault/isolated.sh sh -c '"$OSTCONVERT_SERVER_CONTROL" start && exec "$0" "$@"' \
  build-release/bench/ostconvert-bench "$@"
