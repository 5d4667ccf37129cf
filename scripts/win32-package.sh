#!/usr/bin/env bash
# Makes the zip a Windows administrator unpacks beside the product's fbclient.dll:
# build-win32/ostconvert-VERSION-win32.zip (VERSION: the project's version in
# CMakeLists.txt) with ostconvert.exe (the window), ostconvert-cli.exe (the
# command line), ostconvert.conf (CR LF) and README.txt (windows-1251, CR LF;
# kept as UTF-8 in config/win32-readme.txt, where the package puts the version
# in place of @PROJECT_VERSION@). It only packages what
# scripts/win32-build.sh has built. Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

version=$(sed -n 's/^project(ostconvert VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }

for built in build-win32/ostconvert.exe build-win32/ostconvert-cli.exe build-win32/ostconvert.conf; do
  [ -f "$built" ] || { echo "$built is missing: scripts/win32-build.sh builds it" >&2; exit 1; }
done

zip_file="build-win32/ostconvert-$version-win32.zip"
stage=$(mktemp -d build-win32/package.XXXXXX)
trap 'rm -rf "$stage"' EXIT

cp build-win32/ostconvert.exe build-win32/ostconvert-cli.exe "$stage/"
# CR LF, whatever the line ends of the sources (a CR already there is not doubled).
crlf() { sed 's/\r$//; s/$/\r/'; }
crlf <build-win32/ostconvert.conf >"$stage/ostconvert.conf"
chmod 0600 "$stage/ostconvert.conf"
sed "s/@PROJECT_VERSION@/$version/g" config/win32-readme.txt | iconv -f UTF-8 -t WINDOWS-1251 | crlf >"$stage/README.txt"

# A new archive every time: zip would add to an old one.
rm -f "$zip_file" "$stage.zip"
(cd "$stage" && zip -q -X "../$(basename "$stage").zip" ostconvert.exe ostconvert-cli.exe ostconvert.conf README.txt)
mv "$stage.zip" "$zip_file"
echo "$zip_file"
