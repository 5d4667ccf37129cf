#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program into build-win32/ostconvert.exe (with
# its settings file and the test programs beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-win32/build.ninja ] || cmake -S . -B build-win32 -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DOSTCONVERT_QT=OFF -DOSTCONVERT_TESTS=ON >/dev/null
cmake --build build-win32 --parallel "$(nproc)"
