#!/usr/bin/env bash
# One version everywhere: with the project's version raised in CMakeLists.txt of
# a scratch copy of the sources, and no change-log entry written for it, the
# command line's package carries the new version as its Version, as the top
# entry of its change log (a well-formed one, as dpkg-parsechangelog reads it),
# in its manual page and in `ostconvert-cli --version`.
#   tests/package/version_test.sh SOURCE_DIR
set -uo pipefail
src=$(readlink -f "$1")
for tool in cmake ninja cpack dpkg-deb dpkg-parsechangelog man; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The sources without build folders.
mkdir "$work/src"
tar -C "$src" --exclude='./build*' --exclude=./.git --exclude=./tmp -cf - . | tar -C "$work/src" -xf -
old=$(sed -n 's/^project(ostconvert VERSION \([0-9][0-9.]*\).*/\1/p' "$work/src/CMakeLists.txt")
[ -n "$old" ] || { echo "FAIL: no project version in CMakeLists.txt"; exit 1; }
new="${old%.*}.$((${old##*.} + 1))"
sed -i "s/^project(ostconvert VERSION $old/project(ostconvert VERSION $new/" "$work/src/CMakeLists.txt"
echo "version $old raised to $new in a scratch copy"

cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DOSTCONVERT_QT=OFF \
  -DOSTCONVERT_TESTS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "FAIL: configure"; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" --target ostconvert-cli ostconvert_package_files ostconvert_catalogue \
  >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; echo "FAIL: build"; exit 1; }
(cd "$work/build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }

deb="$work/build/ostconvert-cli_${new}_amd64.deb"
[ -f "$deb" ] || { ls "$work/build"; echo "FAIL: no $(basename "$deb")"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$new" ] || fail "Version is $(dpkg-deb -f "$deb" Version)"
root="$work/root"
dpkg-deb -x "$deb" "$root"
zcat "$root/usr/share/doc/ostconvert-cli/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)" = "$new" ] ||
  fail "the change log's top entry is $(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)"
# The entries written before stay below it.
grep -q "^ostconvert ($old) " "$work/changelog" || fail "the change log lost the entry of $old"
[ "$("$root/usr/bin/ostconvert-cli" --version)" = "ostconvert-cli $new" ] || fail "ostconvert-cli --version"
MANWIDTH=80 man -l "$root/usr/share/man/man1/ostconvert-cli.1.gz" 2>/dev/null | grep -q "ostconvert $new" ||
  fail "the manual page does not name $new"

[ $failures -eq 0 ] && echo "version: $new in the package, its change log, its manual page and --version"
exit $((failures > 0))
