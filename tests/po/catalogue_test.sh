#!/usr/bin/env bash
# tests/po/catalogue_test.sh SOURCE_DIR: the Russian catalogue is whole and
# current. The template that xgettext makes of the sources now is the checked-in
# po/ostconvert.pot (so every text wrapped for the catalogue is in it; a text
# added or changed without running the ostconvert-pot target fails here), every
# text of the template has its Russian form in po/ru.po, and msgfmt finds no
# fuzzy or untranslated entry and no broken one.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

"$source_dir/po/make-pot.sh" "$work/now.pot"
# The creation date is the one line that differs from run to run.
if ! diff -u <(grep -v '^"POT-Creation-Date:' "$source_dir/po/ostconvert.pot") \
             <(grep -v '^"POT-Creation-Date:' "$work/now.pot"); then
  echo "po/ostconvert.pot is not the template of the sources: cmake --build build --target ostconvert-pot" >&2
  status=1
fi

if ! msgcmp "$source_dir/po/ru.po" "$work/now.pot"; then
  echo "po/ru.po lacks the Russian form of a text of the sources" >&2
  status=1
fi

stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$source_dir/po/ru.po" 2>&1) || {
  echo "$stats" >&2
  status=1
}
echo "$stats"
case "$stats" in
  *fuzzy* | *untranslated*)
    echo "po/ru.po has fuzzy or untranslated entries" >&2
    status=1
    ;;
esac
exit $status
