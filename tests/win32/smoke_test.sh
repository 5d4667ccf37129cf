#!/usr/bin/env bash
# The Windows program's window under wine, judged by the windows it shows (their
# titles, found with xdotool) and kept as screenshots:
#   the window opens with its caption; Start on an empty field shows the
#   missing-file box; Start on an existing file, with no fbclient.dll beside the
#   program, shows the default error display; Alt+Down in the field opens the
#   browse dialog; Alt+F4 ends the program cleanly.
# Then a real run: with the fbclient.dll bridge beside the program (it forwards
# to the Linux client and the loopback server on 127.0.0.1:3050), the Z: path of
# a real database typed into the field and Start pressed, the window ends with
# both counters at "N / N" and "Готово"; every row is then checked with isql-fb.
# Needs a running wine session (tests/win32/wine-session.sh) and the server.
# Usage: smoke_test.sh BUILD_DIR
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

# ---- a real run through the bridge -------------------------------------------
# The texts of the window's controls (Label1 is 101, Label5 107, Label6 108), in UTF-8.
control_text() {
  { LC_ALL=ru_RU.UTF-8 wine "$build/tests/win32/window_texts.exe" "$caption" 2>/dev/null | tr -d '\r' |
    iconv -f CP1251 -t UTF-8 | sed -n "s/^$1 //p"; } || true
}
isql() { isql-fb -q -user SYSDBA -password "${OSTCONVERT_SERVER_PASSWORD:-masterkey}" "$@"; }

# The server runs as its own user: the database is its file in /tmp, made through it.
server_db="127.0.0.1/${OSTCONVERT_BRIDGE_PORT:-3050}:/tmp/ostconvert-smoke-$$.fdb"
end_real_run() {
  rm -f "$build/fbclient.dll"  # never left beside the program: it is no product client
  echo "drop database;" | isql "$server_db" >/dev/null 2>&1 || true
}
trap end_real_run EXIT
printf "%s\n" \
  "create database '$server_db' default character set WIN1251;" \
  "create table dbtable(id integer not null primary key, xmldsc blob sub_type text);" \
  "insert into dbtable values(1, '<urlsub>a</urlsub>');" \
  "insert into dbtable values(2, '<urlsub>b</urlsub><url   >b</url   >');" \
  "insert into dbtable values(3, '<urlsub>c</urlsub>');" \
  "insert into dbtable values(4, 'untouched');" \
  "commit;" | isql
cp "$build/tests/win32/bridge/fbclient.dll" "$build/fbclient.dll"

(cd "$WINEPREFIX/drive_c" && exec env LC_ALL=ru_RU.UTF-8 timeout 120 wine "$(readlink -f "$OLDPWD/$build/ostconvert.exe")") \
  </dev/null >>"$log" 2>&1 &
program=$!
if wait_window "$caption" 30 >/dev/null; then
  linux_path=${server_db#*:}
  windows_path="Z:${linux_path//\//\\}"
  # On a busy machine the window can be up before it takes keys: wait until its
  # counters are painted, and a moment more, as the first part's screenshot does.
  for _ in $(seq 50); do
    [ "$(control_text 107)" = "0 / 0" ] && break
    sleep 0.2
  done
  sleep 1
  xdotool windowfocus "$(xdotool search --name 'Wine desktop' | head -n1)" 2>/dev/null || true
  keys Tab  # from Start to the file field
  xdotool type --delay 40 "$windows_path"
  shot 07-path-typed
  keys shift+Tab Return
  for _ in $(seq 300); do
    [ "$(control_text 101)" = "Готово" ] && break
    xdotool search --name '^ostconvert$' >/dev/null 2>&1 && break  # an error display
    sleep 0.2
  done
  shot 08-converted ostconvert
  label1=$(control_text 101) label5=$(control_text 107) label6=$(control_text 108)
  echo "smoke test: after the real run the window shows \"$label1\", \"$label5\", \"$label6\""
  [ "$label1" = "Готово" ] || fail "the real run did not end at Готово (status caption \"$label1\")"
  [ "$label5" = "3 / 3" ] || fail "the first pass's counter shows \"$label5\", not \"3 / 3\""
  [ "$label6" = "1 / 1" ] || fail "the second pass's counter shows \"$label6\", not \"1 / 1\""
  if xdotool search --name '^ostconvert$' >/dev/null 2>&1; then
    fail "the real run showed an error display"
    keys Return
  fi
  keys alt+F4
  wait_gone "$caption" || fail "the window did not close after the real run"
else
  fail "the window did not open for the real run"
fi
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status after the real run"

rows=$(echo "select id || '=' || cast(xmldsc as varchar(100)) from dbtable order by id;" | isql "$server_db" |
  sed -n 's/^ *\([0-9]=.*[^ ]\) *$/\1/p' | paste -sd' ')
expected='1=<url>a</url> 2=<url>b</url><url>b</url> 3=<url>c</url> 4=untouched'
[ "$rows" = "$expected" ] || fail "the rows read \"$rows\", not \"$expected\""

if [ "$failures" -gt 0 ]; then
  echo "smoke test: $failures failure(s); screenshots in $shots" >&2
  exit 1
fi
echo "smoke test: passed; screenshots in $shots"
