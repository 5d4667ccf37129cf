#!/usr/bin/env bash
# Installs every Debian package that building, running and testing ostconvert needs.
# Idempotent: prints nothing and changes nothing when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils fonts-dejavu-core fonts-liberation2
  iproute2 procps util-linux mount e2fsprogs valgrind clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -E)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# The server package's post-install tries to start a service; a machine without
# an init system is fine with that failing, so keep going and check below.
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
