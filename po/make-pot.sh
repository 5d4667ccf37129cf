#!/usr/bin/env bash
# po/make-pot.sh OUT.pot: the template of every text of ours that the sources
# wrap for the catalogue (_, N_ and P_ of src/platform/translation.h), from the
# project's folder. Locations name the file only, so that moving a line does not
# change the template.
set -euo pipefail
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --files-from=- --output="$1" --from-code=UTF-8 --language=C++ \
    --keyword=_ --keyword=N_ --keyword=P_:1,2 --add-comments=TRANSLATORS: \
    --add-location=file --no-wrap --package-name=ostconvert --msgid-bugs-address=none
