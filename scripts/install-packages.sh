#!/usr/bin/env bash
# scripts/install-packages.sh PKG...
# Installs those of the Debian packages named that are not installed yet (an
# architecture may follow a colon: wine32:i386), through sudo when not run as
# root. Prints the packages it installs, and nothing when all of them are there.
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# On a machine without a terminal debconf says it delays configuration: noise.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
  2> >(grep -v '^debconf: delaying package configuration' >&2)
