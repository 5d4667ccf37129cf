#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and packaging
# ostconvert needs (scripts/install-packages.sh: only what is missing, named as
# it goes; nothing is printed when all is there).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # the build
  build-essential cmake ninja-build
  # the Firebird client, its header, the embedded engine; the server and isql-fb
  # for the tests that go through a server (scripts/firebird-server.sh). Where an
  # init system runs, the server package also starts the machine's own service.
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # the Qt window, and the fonts its tests measure texts in
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core fonts-liberation2
  libgtest-dev libgmock-dev
  # the test servers' and the fault suite's tools: ss and ip, unshare, setpriv,
  # mount --bind, chattr
  iproute2 util-linux mount e2fsprogs
  # the format check
  clang-format
  # the fuzz targets (scripts/fuzz.sh) and the sanitizer build
  # (scripts/sanitize-test.sh): clang, its libFuzzer and sanitizer runtimes, and
  # llvm-symbolizer for the reports' function names and lines
  clang libclang-rt-dev llvm
  # the Debian package and its check (tests/package/deb_test.sh)
  dpkg-dev lintian desktop-file-utils bash-completion man-db
  # the message catalogue (xgettext, msgfmt), Qt's Russian translation for the
  # window, and the Russian locale the command line's tests run under
  gettext qt6-translations-l10n locales
)
scripts/install-packages.sh "${packages[@]}"

# The command line's tests run it under ru_RU.UTF-8 as well as C.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
