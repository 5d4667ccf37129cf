#!/usr/bin/env bash
# The two Debian packages, made from the build's install rules by CPack into a
# folder of their own: what each holds (dpkg-deb -c) and declares (dpkg-deb -I:
# no Qt for ostconvert-cli, the window on ostconvert-cli of the same version),
# the conffile, the lock folder's tmpfiles.d entry and the post-install that
# applies it, lintian with no error or warning, the menu entry
# (desktop-file-validate), the manual pages in English and Russian (man renders
# them without a warning; they name every option and exit status of the
# programs' --help, and the backup step), the message catalogue
# and the installed programs, the window's with no display.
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
cli_deb="$work/out/ostconvert-cli_${version}_amd64.deb"
window_deb="$work/out/ostconvert_${version}_amd64.deb"
for deb in "$cli_deb" "$window_deb"; do
  [ -f "$deb" ] || { ls -R "$work/out"; echo "FAIL: no $deb"; exit 1; }
done

# What each holds: exactly these files, with these modes and owners.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3; }
sort -k3 >"$work/expected-cli" <<EOF2
-rw------- root/root ./etc/ostconvert/ostconvert.conf
-rwxr-xr-x root/root ./usr/bin/ostconvert-cli
-rw-r--r-- root/root ./usr/lib/tmpfiles.d/ostconvert-cli.conf
-rw-r--r-- root/root ./usr/share/bash-completion/completions/ostconvert-cli
-rw-r--r-- root/root ./usr/share/doc/ostconvert-cli/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/ostconvert-cli/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/ostconvert-cli
-rw-r--r-- root/root ./usr/share/locale/ru/LC_MESSAGES/ostconvert.mo
-rw-r--r-- root/root ./usr/share/man/man1/ostconvert-cli.1.gz
-rw-r--r-- root/root ./usr/share/man/ru/man1/ostconvert-cli.1.gz
EOF2
sort -k3 >"$work/expected-window" <<EOF2
-rwxr-xr-x root/root ./usr/bin/ostconvert
-rw-r--r-- root/root ./usr/share/applications/ostconvert.desktop
-rw-r--r-- root/root ./usr/share/doc/ostconvert/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/ostconvert/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/ostconvert.png
-rw-r--r-- root/root ./usr/share/man/man1/ostconvert.1.gz
-rw-r--r-- root/root ./usr/share/man/ru/man1/ostconvert.1.gz
EOF2
files "$cli_deb" | diff -u "$work/expected-cli" - || fail "ostconvert-cli's files differ from the expected ones"
files "$window_deb" | diff -u "$work/expected-window" - || fail "ostconvert's files differ from the expected ones"

# What each declares.
field() { dpkg-deb -f "$1" "$2"; }
names() { sed 's/([^)]*)//g; s/,/\n/g' <<<"$1" | awk '{ print $1 }'; }
for pair in "ostconvert-cli:$cli_deb" "ostconvert:$window_deb"; do
  package=${pair%%:*} deb=${pair#*:}
  [ "$(field "$deb" Package)" = "$package" ] || fail "$package: Package is $(field "$deb" Package)"
  [ "$(field "$deb" Version)" = "$version" ] || fail "$package: Version is $(field "$deb" Version)"
  [ "$(field "$deb" Architecture)" = amd64 ] || fail "$package: Architecture is $(field "$deb" Architecture)"
  case "$(field "$deb" Maintainer)" in
    *?" <"?*@?*">") ;;
    *) fail "$package: Maintainer is not \"Name <address>\": $(field "$deb" Maintainer)" ;;
  esac
  echo "$package Depends: $(field "$deb" Depends)"
done
# The command line: what it links (dpkg-shlibdeps) and loads at run time (the
# client, the embedded engine, adduser for postinst), and nothing of Qt's.
cli_depends=$(names "$(field "$cli_deb" Depends)")
for needed in libc6 libstdc++6 libfbclient2 firebird3.0-server-core adduser; do
  grep -Fqx "$needed" <<<"$cli_depends" || fail "ostconvert-cli's Depends lack $needed"
done
grep -Eiq 'qt|libgl|libx|gtk|mesa' <<<"$cli_depends" && fail "ostconvert-cli depends on a desktop library"
# The window: Qt and Qt's Russian translation, and the command line of exactly this version.
window_depends=$(field "$window_deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 qt6-translations-l10n; do
  grep -Fqx "$needed" <<<"$(names "$window_depends")" || fail "ostconvert's Depends lack $needed"
done
grep -Fq "ostconvert-cli (= $version)" <<<"$window_depends" || fail "ostconvert does not depend on ostconvert-cli (= $version)"

control() { dpkg-deb --ctrl-tarfile "$1" | tar -t | grep -v '^\./$' | sort | tr '\n' ' '; }
[ "$(control "$cli_deb")" = "./conffiles ./control ./md5sums ./postinst " ] ||
  fail "ostconvert-cli's control archive holds $(control "$cli_deb")"
[ "$(control "$window_deb")" = "./control ./md5sums " ] || fail "ostconvert's control archive holds $(control "$window_deb")"
[ "$(dpkg-deb -I "$cli_deb" conffiles)" = /etc/ostconvert/ostconvert.conf ] ||
  fail "ostconvert-cli's conffiles is not /etc/ostconvert/ostconvert.conf"
postinst=$(dpkg-deb -I "$cli_deb" postinst | sed -z 's/\\\n//g')
grep -Eq '^ *adduser --system .*--group .* firebird$' <<<"$postinst" || fail "postinst does not make the firebird group"
grep -Eq '^ *systemd-tmpfiles .*--create "\$entry"' <<<"$postinst" && grep -Eq '^entry=ostconvert-cli\.conf$' <<<"$postinst" ||
  fail "postinst does not apply the tmpfiles.d entry"

# lintian: no error and no warning (the one kept on purpose is overridden in the
# package and explained in the README).
for deb in "$cli_deb" "$window_deb"; do
  lintian "$deb" >"$work/lintian" 2>&1
  grep -v '^running with root privileges' "$work/lintian" | sed "s/^/lintian $(basename "$deb"): /"
  grep -Eq '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings for $(basename "$deb")"
done

# The installed tree, both packages in one.
root="$work/root"
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$window_deb" "$root"
# The lock folder for the group, as the Firebird server package's entry has it.
[ "$(grep -v '^#' "$root/usr/lib/tmpfiles.d/ostconvert-cli.conf" | grep -v '^$')" = "d /tmp/firebird 0770 firebird firebird -" ] ||
  fail "the tmpfiles.d entry is not 'd /tmp/firebird 0770 firebird firebird -'"
desktop-file-validate "$root/usr/share/applications/ostconvert.desktop" || fail "desktop-file-validate"
grep -Eq '^Name\[ru\]=' "$root/usr/share/applications/ostconvert.desktop" || fail "the menu entry has no Russian name"
grep -qx 'LibraryName=libfbclient.so.2' "$root/etc/ostconvert/ostconvert.conf" || fail "the settings' LibraryName"
cmp -s "$root/etc/ostconvert/ostconvert.conf" "$build/ostconvert.conf" || fail "the settings are not the build's"
for package in ostconvert-cli ostconvert; do
  zcat "$root/usr/share/doc/$package/changelog.gz" | head -1 | grep -q "^ostconvert ($version) " ||
    fail "$package's change log does not open with $version"
done

cli="$root/usr/bin/ostconvert-cli"
[ "$("$cli" --version)" = "ostconvert-cli $version" ] || fail "ostconvert-cli --version"
# English: the checks below read the English help and pages.
cli_help=$(LC_ALL=C.UTF-8 "$cli" --help)
cmp -s "$root/usr/share/locale/ru/LC_MESSAGES/ostconvert.mo" "$build/locale/ru/LC_MESSAGES/ostconvert.mo" ||
  fail "the installed catalogue is not the build's"
grep -q '/etc/ostconvert/ostconvert.conf' <<<"$cli_help" || fail "ostconvert-cli --help does not name /etc/ostconvert/ostconvert.conf"
# The window's program answers without a display.
window=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/ostconvert")
[ "$("${window[@]}" --version)" = "ostconvert $version" ] || fail "ostconvert --version without a display"
window_help=$("${window[@]}" --help) || fail "ostconvert --help without a display"

for page in ostconvert-cli ostconvert; do
  # As `man PAGE` finds it once installed; groff's warnings on stderr.
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -M "$root/usr/share/man" "$page" 2>"$work/man-warnings")
  [ -s "$work/man-warnings" ] && { cat "$work/man-warnings"; fail "man $page warns"; }
  grep -q "^NAME" <<<"$text" || fail "man $page shows no NAME"
  grep -q "ostconvert $version" <<<"$text" || fail "man $page does not name the version $version"
  section() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$text"; }
  if [ "$page" = ostconvert-cli ]; then
    help=$cli_help codes="0 1 2 3 130"
  else
    help=$window_help codes="0 2 130"
  fi
  # Every option of --help in OPTIONS and every exit status in EXIT STATUS.
  options=$(grep -Eo '^  (-[a-z], )?--?[a-z-]*' <<<"$help" | grep -Eo -- '--?[a-z-]*')
  [ -n "$options" ] || fail "no options found in $page --help"
  for option in $options; do
    grep -Eq -- "^ {7}(.*, )?$option( |,|=|$)" <<<"$(section OPTIONS)" || fail "man $page's OPTIONS lack $option"
  done
  for code in $codes; do
    grep -Eiq "exit (codes|status):.* $code " <<<"$(tr '\n' ' ' <<<"$help")" || fail "$page --help names no exit status $code"
    grep -Eq "^ {7}$code\b" <<<"$(section 'EXIT STATUS')" || fail "man $page has no exit status $code"
  done
  # How a user joins the engine's group, and what the refusal looks like.
  grep -q 'adduser USER firebird' <<<"$(section FILES)" || fail "man $page does not say how a user joins the group firebird"
  if [ "$page" = ostconvert-cli ]; then
    for name in ISC_USER ISC_PASSWORD XDG_CONFIG_HOME; do
      grep -q -- "$name" <<<"$(section ENVIRONMENT)" || fail "man ostconvert-cli's ENVIRONMENT lacks $name"
    done
    for place in /etc/ostconvert/ostconvert.conf .config/ostconvert/ostconvert.conf /usr/lib/tmpfiles.d/ostconvert-cli.conf; do
      grep -q -- "$place" <<<"$(section FILES)" || fail "man ostconvert-cli's FILES lack $place"
    done
    grep -q 'Permission denied' <<<"$(section FILES)" || fail "man ostconvert-cli does not show the group's refusal"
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
  codes=(0 2 130)
  [ "$page" = ostconvert-cli ] && codes=(0 1 2 3 130)
  for code in "${codes[@]}"; do
    grep -Eq "^ {7}$code\b" <<<"$(sed -n '/^КОД ВЫХОДА$/,/^[^ ]/p' <<<"$text")" ||
      fail "the Russian man $page has no exit status $code"
  done
done

[ $failures -eq 0 ] && echo "package: $(basename "$cli_deb") and $(basename "$window_deb") hold and declare what they should"
exit $((failures > 0))
