#!/usr/bin/env bash
# Sets up, builds and makes the two Debian packages (CPack, from the install
# rules; VERSION is the project's version in CMakeLists.txt):
#   build/ostconvert-cli_VERSION_amd64.deb   the command line, no Qt
#   build/ostconvert_VERSION_amd64.deb       the window, on ostconvert-cli
# Prints their paths. Arguments go to CMake's configure step, for the owner's
# Maintainer and copyright:
#   scripts/package.sh -DOSTCONVERT_PACKAGE_MAINTAINER="Name <address>" -DOSTCONVERT_COPYRIGHT="2026 Holder"
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The packages' files go under /usr and /etc, and the programs look there.
cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
scripts/build.sh >/dev/null
cd build
rm -f ostconvert_*.deb ostconvert-cli_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
# The place-holders are fine for a trial, not for a release.
if grep -Eq '^OSTCONVERT_(PACKAGE_MAINTAINER|COPYRIGHT):STRING=.*PLACEHOLDER' CMakeCache.txt; then
  echo "warning: the packages carry the place-holder Maintainer or copyright; the owner sets" \
    "OSTCONVERT_PACKAGE_MAINTAINER and OSTCONVERT_COPYRIGHT (README, \"Install\")" >&2
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' cpack.log
