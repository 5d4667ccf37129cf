#!/usr/bin/env bash
# Sets up, builds and makes the Debian package build/ostconvert_VERSION_amd64.deb
# (CPack, from the install rules; VERSION is the project's version in
# CMakeLists.txt). Prints the package's path.
#   apt install ./build/ostconvert_VERSION_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The package's files go under /usr and /etc, and the programs look there.
cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
scripts/build.sh >/dev/null
cd build
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' cpack.log
