#!/usr/bin/env bash
# Runs one Windows program under wine for CTest: bounded in time, its output with
# wine's CR LF line ends turned into LF, its exit code kept.
set -o pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
# wine takes its ANSI code page (windows-1251 for our texts) from LC_CTYPE, and
# the user's UI language from LC_MESSAGES: Russian, as on the users' systems,
# unless the test gives another.
env -u LC_ALL LC_CTYPE=ru_RU.UTF-8 LANG=ru_RU.UTF-8 LC_MESSAGES="${LC_MESSAGES:-ru_RU.UTF-8}" \
  timeout -k 5 "${OSTCONVERT_WINE_TIMEOUT:-120}" wine "$@" 2>&1 | tr -d '\r'
