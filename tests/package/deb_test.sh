#!/usr/bin/env bash
# The Debian package, made from the build's install rules by CPack into a
# folder of its own: what it holds (dpkg-deb -c) and declares (dpkg-deb -I),
# lintian with no error or warning, the menu entry (desktop-file-validate), the
# manual pages (man renders them without a warning, and they name every option
# and exit code of `ostconvert-cli --help`) and the installed programs.
#   tests/package/deb_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$(readlink -f "$1")
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate man; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
deb="$work/out/ostconvert_${version}_amd64.deb"
[ -f "$deb" ] || { ls -R "$work/out"; echo "FAIL: no $deb"; exit 1; }

# What it holds: exactly these files, with these modes and owners.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3 >"$work/files"
sort -k3 >"$work/expected" <<EOF
-rw------- root/root ./etc/ostconvert/ostconvert.conf
-rwxr-xr-x root/root ./usr/bin/ostconvert
-rwxr-xr-x root/root ./usr/bin/ostconvert-cli
-rw-r--r-- root/root ./usr/share/applications/ostconvert.desktop
-rw-r--r-- root/root ./usr/share/bash-completion/completions/ostconvert-cli
-rw-r--r-- root/root ./usr/share/doc/ostconvert/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/ostconvert/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/lintian/overrides/ostconvert
-rw-r--r-- root/root ./usr/share/locale/ru/LC_MESSAGES/ostconvert.mo
-rw-r--r-- root/root ./usr/share/man/man1/ostconvert-cli.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/ostconvert.1.gz
-rw-r--r-- root/root ./usr/share/man/ru/man1/ostconvert-cli.1.gz
-rw-r--r-- root/root ./usr/share/man/ru/man1/ostconvert.1.gz
EOF
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected ones"

# What it declares.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ostconvert ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
# Linked (dpkg-shlibdeps) and loaded at run time (the client, the embedded
# engine, adduser for postinst).
names=$(sed 's/([^)]*)//g; s/,/\n/g' <<<"$depends" | awk '{ print $1 }')
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libfbclient2 firebird3.0-server-core adduser \
  qt6-translations-l10n; do
  grep -Fqx "$needed" <<<"$names" || fail "Depends lacks $needed"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort >"$work/control-files"
for member in ./conffiles ./control ./md5sums ./postinst; do
  grep -qx "$member" "$work/control-files" || fail "the control archive lacks $member"
done
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/ostconvert/ostconvert.conf ] ||
  fail "conffiles is not /etc/ostconvert/ostconvert.conf"
dpkg-deb -I "$deb" postinst | sed -z 's/\\\n//g' | grep -Eq '^ *adduser --system .*--group .* firebird$' ||
  fail "postinst does not make the firebird group"

# lintian: no error and no warning (the one kept on purpose is overridden in the
# package and explained in the README).
lintian "$deb" >"$work/lintian" 2>&1
grep -v '^running with root privileges' "$work/lintian" | sed 's/^/lintian: /'
grep -Eq '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"

# The installed tree.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/ostconvert.desktop" || fail "desktop-file-validate"
grep -Eq '^Name\[ru\]=' "$root/usr/share/applications/ostconvert.desktop" || fail "the menu entry has no Russian name"
grep -qx 'LibraryName=libfbclient.so.2' "$root/etc/ostconvert/ostconvert.conf" || fail "the settings' LibraryName"
cmp -s "$root/etc/ostconvert/ostconvert.conf" "$build/ostconvert.conf" || fail "the settings are not the build's"

cli="$root/usr/bin/ostconvert-cli"
[ "$("$cli" --version)" = "ostconvert-cli $version" ] || fail "ostconvert-cli --version"
# English: the checks below read the English help and pages.
help=$(LC_ALL=C.UTF-8 "$cli" --help)
cmp -s "$root/usr/share/locale/ru/LC_MESSAGES/ostconvert.mo" "$build/locale/ru/LC_MESSAGES/ostconvert.mo" ||
  fail "the installed catalogue is not the build's"
grep -q '/etc/ostconvert/ostconvert.conf' <<<"$help" || fail "--help does not name /etc/ostconvert/ostconvert.conf"

for page in ostconvert-cli ostconvert; do
  # As `man PAGE` finds it once installed; groff's warnings on stderr.
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -M "$root/usr/share/man" "$page" 2>"$work/man-warnings")
  [ -s "$work/man-warnings" ] && { cat "$work/man-warnings"; fail "man $page warns"; }
  grep -q "^NAME" <<<"$text" || fail "man $page shows no NAME"
  if [ "$page" = ostconvert-cli ]; then
    # Every option of --help in OPTIONS, every exit code in EXIT STATUS, and
    # the environment and the settings' places.
    section() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$text"; }
    options=$(grep -Eo '^  (-[a-z], )?--?[a-z-]*' <<<"$help" | grep -Eo -- '--?[a-z-]*')
    [ -n "$options" ] || fail "no options found in --help"
    for option in $options; do
      grep -Eq -- "^ {7}(.*, )?$option( |,|=|$)" <<<"$(section OPTIONS)" || fail "man ostconvert-cli's OPTIONS lack $option"
    done
    for name in ISC_USER ISC_PASSWORD XDG_CONFIG_HOME; do
      grep -q -- "$name" <<<"$(section ENVIRONMENT)" || fail "man ostconvert-cli's ENVIRONMENT lacks $name"
    done
    for place in /etc/ostconvert/ostconvert.conf .config/ostconvert/ostconvert.conf; do
      grep -q -- "$place" <<<"$(section FILES)" || fail "man ostconvert-cli's FILES lack $place"
    done
    for code in 0 1 2 3 130; do
      grep -Eiq "exit codes:.* $code " <<<"$(tr '\n' ' ' <<<"$help")" || fail "--help names no exit code $code"
      grep -Eq "^ {7}$code\b" <<<"$(section 'EXIT STATUS')" || fail "man ostconvert-cli has no exit status $code"
    done
  fi
done

# The Russian pages, as `man PAGE` finds them under a Russian locale: no warning,
# and like the English ones the backup step and every exit status.
for page in ostconvert-cli ostconvert; do
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -M "$root/usr/share/man/ru" "$page" 2>"$work/man-warnings")
  [ -s "$work/man-warnings" ] && { cat "$work/man-warnings"; fail "the Russian man $page warns"; }
  grep -q "^ИМЯ" <<<"$text" || fail "the Russian man $page shows no ИМЯ"
  grep -q "gbak -b" <<<"$text" || fail "the Russian man $page does not say to back up with gbak -b"
  english=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -M "$root/usr/share/man" "$page" 2>/dev/null)
  grep -q "gbak -b" <<<"$english" || fail "man $page does not say to back up with gbak -b"
  codes=(0 130)
  [ "$page" = ostconvert-cli ] && codes=(0 1 2 3 130)
  for code in "${codes[@]}"; do
    grep -Eq "^ {7}$code\b" <<<"$(sed -n '/^КОД ВЫХОДА$/,/^[^ ]/p' <<<"$text")" ||
      fail "the Russian man $page has no exit status $code"
    grep -Eq "^ {7}$code\b" <<<"$(sed -n '/^EXIT STATUS$/,/^[A-Z]/p' <<<"$english")" ||
      fail "man $page has no exit status $code"
  done
done

[ $failures -eq 0 ] && echo "package: $(basename "$deb") holds and declares what it should"
exit $((failures > 0))
