#!/usr/bin/env bash
# The bash completion of ostconvert-cli: options after "-", a settings file after
# --settings, .fdb files and folders for the databases (every word after "--").
#   tests/package/completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$(readlink -f "$1")
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "bash-completion is not installed (scripts/setup.sh)"; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch a.fdb B.FDB notes.txt ./-x.fdb
mkdir sub

# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$completion"
complete -p ostconvert-cli >/dev/null || { echo "no completion registered for ostconvert-cli"; exit 1; }

failures=0
# expect LINE WORDS...: what completing the end of LINE offers, in any order.
expect() {
  local line=$1
  shift
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _ostconvert_cli ostconvert-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  local got want
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
  [ $# -eq 0 ] && want=$(printf '\n' | tr '\n' ' ')
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' offers [$got], expected [$want]"
    failures=$((failures + 1))
  fi
}

expect "ostconvert-cli -" -- --check --help --settings --version -h
expect "ostconvert-cli --se" --settings
expect "ostconvert-cli " -x.fdb B.FDB a.fdb sub
expect "ostconvert-cli --check a" a.fdb
expect "ostconvert-cli --settings " -x.fdb B.FDB a.fdb notes.txt sub
expect "ostconvert-cli --settings=n" notes.txt
expect "ostconvert-cli -- -" -x.fdb
expect "ostconvert-cli --help "

[ $failures -eq 0 ] && echo "completion: all cases offer what they should"
exit $((failures > 0))
