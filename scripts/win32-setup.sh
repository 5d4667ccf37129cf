#!/usr/bin/env bash
# Installs what the 32-bit Windows build and its tests under wine need: the MinGW
# cross compiler, wine with its 32-bit half, Xvfb, xdotool and xwd for the window
# smoke test, file, zip and unzip for the program's check and its zip, the Russian
# locale that gives wine the windows-1251 code page, the 64-bit MinGW binutils for
# a 64-bit DLL the tests load, and winegcc with the Linux
# i386 client library for the test-only fbclient.dll bridge.
# Idempotent: prints nothing and changes nothing when all is there.
set -euo pipefail

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -E)

packages=(
  g++-mingw-w64-i686 cmake ninja-build firebird-dev libgtest-dev
  wine wine32:i386 fonts-wine
  xvfb xauth xdotool x11-apps python3 locales
  file zip unzip
  # the 64-bit DLL that the load-failure test gives the 32-bit programs
  binutils-mingw-w64-x86-64
  # the fbclient.dll bridge (a Winelib DLL over the Linux i386 client) and the
  # loopback server that the Windows program's real runs go to
  wine32-tools:i386 libwine-dev:i386 gcc-multilib libfbclient2:i386
  firebird3.0-server firebird3.0-utils
)

# wine32 is an i386 package: the architecture must be known before apt can see it
# (the installer then finds the i386 packages missing and updates the lists).
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"$(dirname "$0")/install-packages.sh" "${packages[@]}"

# The cross compiler's threads variant that has std::mutex (GoogleTest needs it).
command -v i686-w64-mingw32-g++-posix >/dev/null || { echo "i686-w64-mingw32-g++-posix is missing" >&2; exit 1; }

# wine takes its ANSI code page from the locale it is started in.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
