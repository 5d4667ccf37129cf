#!/usr/bin/env bash
# The Windows program's window under wine, judged by the windows it shows (their
# titles, found with xdotool) and kept as screenshots:
#   the window opens with its caption; Start on an empty field shows the
#   missing-file box; Start on an existing file, with no fbclient.dll beside the
#   program, shows the default error display; Alt+Down in the field opens the
#   browse dialog; Alt+F4 ends the program cleanly.
# Needs a running wine session (tests/win32/wine-session.sh). Usage: smoke_test.sh BUILD_DIR
set -euo pipefail
build=$1
shots="$build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"

caption='Конвертер баз Ostrello 4.8,4.9->4.7'
failures=0
fail() { echo "smoke test: FAILED: $*" >&2; failures=$((failures + 1)); }

# The id of the first window titled exactly $1, waiting up to $2 seconds for it.
wait_window() {
  local i id
  for i in $(seq $(( ${2:-20} * 10 ))); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {
  local i
  for i in $(seq $(( ${2:-20} * 10 ))); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# A screenshot of the whole desktop, once what was asked for has been painted,
# with the windows titled as the further arguments laid over it as they are.
shot() {
  local name=$1 title id n=0
  shift
  sleep 0.5
  local dumps=("$shots/$name.xwd")
  xwd -root -silent >"${dumps[0]}"
  for title in "$@"; do
    for id in $(xdotool search --name "^$title\$" 2>/dev/null); do
      n=$((n + 1))
      xwd -id "$id" -silent >"$shots/$name.$n.xwd" && dumps+=("$shots/$name.$n.xwd")
    done
  done
  python3 tests/win32/xwd_to_png.py "$shots/$name.png" "${dumps[@]}"
  rm -f "${dumps[@]}"
}
# Keys go through the X test extension to the desktop window; wine hands them to
# the active window inside it.
keys() { xdotool key --delay 60 "$@"; }

rm -f "$build/fbclient.dll"
sample="$WINEPREFIX/drive_c/sample.fdb"
printf 'not a database' >"$sample"

# Started from another folder: the program looks beside itself, not in the
# current directory.
log="$shots/ostconvert.log"
(cd "$WINEPREFIX/drive_c" && exec env LC_ALL=ru_RU.UTF-8 timeout 120 wine "$(readlink -f "$OLDPWD/$build/ostconvert.exe")") \
  </dev/null >"$log" 2>&1 &
program=$!

if main=$(wait_window "$caption" 30); then
  shot 01-window
  xdotool windowfocus "$(xdotool search --name 'Wine desktop' | head -n1)" 2>/dev/null || true

  keys Return  # Start has the focus
  if wait_window 'Ошибка' >/dev/null; then
    shot 02-missing-file-box Ошибка
    keys Return
    wait_gone 'Ошибка' || fail "the missing-file box did not close"
  else
    fail "Start on an empty field showed no missing-file box"
  fi

  keys Tab  # to the file field
  xdotool type --delay 40 'C:\sample.fdb'
  keys shift+Tab Return
  if wait_window 'ostconvert' >/dev/null; then
    shot 03-cannot-load-library ostconvert
    keys Return
    wait_gone 'ostconvert' || fail "the error display did not close"
  else
    fail "Start on an existing file showed no error display"
  fi

  keys Tab alt+Down
  if wait_window 'Укажите файл с базой Ostrello' >/dev/null; then
    shot 04-browse-dialog
    keys Escape
    wait_gone 'Укажите файл с базой Ostrello' || fail "the browse dialog did not close"
  else
    fail "Alt+Down in the field opened no browse dialog"
  fi
  shot 05-after-the-dialog

  keys alt+F4
  wait_gone "$caption" || fail "the window did not close"
else
  fail "the window did not open with its caption"
fi

status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
shot 06-closed

if [ "$failures" -gt 0 ]; then
  echo "smoke test: $failures failure(s); screenshots in $shots" >&2
  exit 1
fi
echo "smoke test: passed; screenshots in $shots"
