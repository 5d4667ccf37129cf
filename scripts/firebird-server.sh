#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1:3050 for the tests, without an
# init system. "start" sets SYSDBA's password to the one the shipped settings
# file holds (masterkey), so that the tools reach the server with it.
#   scripts/firebird-server.sh start|stop|status
#   scripts/firebird-server.sh root DIR   makes DIR a private server root (below)
# The address is ours, not the machine's: the server runs on a private root
# directory (named by FIREBIRD, which Firebird reads its firebird.conf from) that
# links to the installed one, with a firebird.conf that binds 127.0.0.1. The
# system's "RemoteBindAddress = localhost" would follow /etc/hosts, where
# localhost is ::1 first on a standard Debian. Nothing of the machine's own
# Firebird set-up is changed, and a server it runs keeps its configuration.
set -euo pipefail

password="${OSTCONVERT_SERVER_PASSWORD:-masterkey}"
security=/var/lib/firebird/3.0/system/security3.fdb
pidfile=/tmp/ostconvert-firebird-server.pid
log=/tmp/ostconvert-firebird-server.log
root=/tmp/ostconvert-firebird-server.root

# Names in /tmp are trusted only when they are this user's own: another user's
# pid file would name the process to kill, a link would say where to write.
for own in "$pidfile" "$log"; do
  if [ -L "$own" ] || { [ -e "$own" ] && [ ! -O "$own" ]; }; then
    echo "$own is not this user's file; remove it first" >&2
    exit 1
  fi
done

# The installed root: the folder with the engine's message file and plugins.
system_root() {
  local dir
  for dir in /usr/lib/*/firebird/3.0; do
    [ -f "$dir/firebird.msg" ] && [ -d "$dir/plugins" ] && { echo "$dir"; return 0; }
  done
  echo "no Firebird 3.0 installation found (/usr/lib/*/firebird/3.0)" >&2
  return 1
}

# Makes $1 (which must not exist yet) a server root: every entry of the installed
# root linked, its firebird.conf with the bind address replaced, and a copy of
# the character sets' folder (the engine ignores a character-set module that it
# finds through a link: WIN1251 would be "not defined").
make_root() {
  local dir=$1 installed entry
  installed=$(system_root)
  mkdir -m 0755 "$dir"
  for entry in "$installed"/*; do
    case "$(basename "$entry")" in
      firebird.conf) ;;
      intl) cp -RL "$entry" "$dir/intl" && chmod -R a+rX "$dir/intl" ;;
      *) ln -s "$entry" "$dir/" ;;
    esac
  done
  { grep -v '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$installed/firebird.conf" || true
    echo "RemoteBindAddress = 127.0.0.1"
  } >"$dir/firebird.conf"
  chmod 0644 "$dir/firebird.conf"
}

# Removes our private root; one that is not ours (another user's, or a link) is
# left alone and refused, so that /tmp cannot hand the server a configuration.
remove_root() {
  [ -e "$root" ] || [ -L "$root" ] || return 0
  if [ -L "$root" ] || [ ! -O "$root" ]; then
    echo "$root is not this user's folder; remove it first" >&2
    return 1
  fi
  rm -rf "$root"
}

running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# The server's own process (not the shell that launched it): the one that holds
# the port in this network namespace.
server_pid() {
  ss -ltnpH 'sport = :3050' | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -1
}

listening() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

as_firebird() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=firebird --regid=firebird --init-groups "$@"
  else
    sudo -u firebird "$@"
  fi
}

case "${1:-}" in
  start)
    if running && listening; then exit 0; fi
    if listening; then
      echo "port 3050 is taken by a server this script did not start" >&2
      exit 1
    fi
    # The security database is opened embedded (the server is not up yet) as
    # the server's own user, so that no file of it ends up owned by root.
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
      as_firebird isql-fb -q -user SYSDBA "$security" >/dev/null
    remove_root
    make_root "$root"
    # File names reach the server in UTF-8; under the C locale it cannot turn a
    # Cyrillic one into a path.
    as_firebird env FIREBIRD="$root" LC_ALL=C.UTF-8 setsid /usr/sbin/firebird </dev/null >"$log" 2>&1 &
    launched=$!
    for _ in $(seq 100); do
      if listening && [ -n "$(server_pid)" ]; then
        server_pid >"$pidfile"
        exit 0
      fi
      sleep 0.1
    done
    # Not reachable where the tests look: leave no server behind.
    kill "$launched" 2>/dev/null || true
    wait "$launched" 2>/dev/null || true
    echo "firebird server did not start on 127.0.0.1:3050; see $log" >&2
    exit 1
    ;;
  stop)
    # Without a pid file, only a server on our root is ours to stop.
    if [ ! -f "$pidfile" ]; then
      pid="$(server_pid)"
      if [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "FIREBIRD=$root"; then
        echo "$pid" >"$pidfile"
      fi
    fi
    if running; then
      pid="$(cat "$pidfile")"
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
    remove_root
    ;;
  status)
    running && listening
    ;;
  root)
    make_root "${2:?usage: $0 root DIR}"
    ;;
  *)
    echo "usage: $0 start|stop|status|root DIR" >&2
    exit 2
    ;;
esac
