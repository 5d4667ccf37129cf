#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1:3050 for the tests, without an
# init system. "start" sets SYSDBA's password to the one the shipped settings
# file holds (masterkey), so that the tools reach the server with it.
#   scripts/firebird-server.sh start|stop|status
set -euo pipefail

password="${OSTCONVERT_SERVER_PASSWORD:-masterkey}"
security=/var/lib/firebird/3.0/system/security3.fdb
pidfile=/tmp/ostconvert-firebird-server.pid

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
    as_firebird setsid /usr/sbin/firebird </dev/null >/tmp/ostconvert-firebird-server.log 2>&1 &
    for _ in $(seq 100); do
      if listening && [ -n "$(server_pid)" ]; then
        server_pid >"$pidfile"
        exit 0
      fi
      sleep 0.1
    done
    echo "firebird server did not start; see /tmp/ostconvert-firebird-server.log" >&2
    exit 1
    ;;
  stop)
    [ -f "$pidfile" ] || server_pid >"$pidfile"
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
    ;;
  status)
    running && listening
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
