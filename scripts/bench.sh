#!/usr/bin/env bash
# Sets up, builds the benchmark in Release (into build-release/) and runs it with
# a Firebird server of its own for the loopback-server figures. Extra arguments go
# to the benchmark (--runs N, --quick, ...). Needs root (or sudo) for the private
# server's namespaces.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The benchmark's own tools: strace counts the round trips through the server,
# valgrind (callgrind) the instructions of --instructions.
scripts/install-packages.sh strace valgrind
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -E)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTCONVERT_TESTS=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" --target ostconvert-bench ostconvert-cli
# Inside, the engine's lock folder (/tmp/firebird) and port 3050 are private: no
# other program's engine or server can stall or disturb the figures.
exec "${sudo[@]}" scripts/isolated-server.sh sh -c '"$OSTCONVERT_SERVER_CONTROL" start && exec "$0" "$@"' \
  build-release/bench/ostconvert-bench "$@"
