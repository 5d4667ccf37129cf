#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1:3050 for the tests, without an
# init system. "start" sets SYSDBA's password to the one the shipped settings
# file holds (masterkey), so that the tools reach the server with it.
#   scripts/firebird-server.sh start|stop|status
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

. "$(dirname "$(readlink -f "$0")")/firebird-server-lib.sh"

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

case "${1:-}" in
  start)
    if running "$pidfile" && listening; then exit 0; fi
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
    : >"$log"
    launch_server "$root" "$pidfile" "$log" setsid
    ;;
  stop)
    # Without a pid file, only a server on our root is ours to stop.
    if [ ! -f "$pidfile" ]; then
      pid="$(server_pid)"
      if [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "FIREBIRD=$root"; then
        echo "$pid" >"$pidfile"
      fi
    fi
    stop_server "$pidfile"
    remove_root
    ;;
  status)
    running "$pidfile" && listening
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
