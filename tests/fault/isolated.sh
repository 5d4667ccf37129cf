#!/usr/bin/env bash
# Runs a command with a Firebird server of its own on 127.0.0.1:3050, in a private
# network and mount namespace: its own copy of the security database, its own
# lock folder (/tmp/firebird), its own root (the project's firebird.conf, which
# binds 127.0.0.1) and its own port, so that stopping or killing that server, or
# a process attached to it, touches no other server, test or lock file.
#   isolated.sh COMMAND [ARG...]        (needs root, for unshare and bind mounts)
# Inside, OSTCONVERT_SERVER_CONTROL names this script; "$OSTCONVERT_SERVER_CONTROL
# start|stop" starts or stops the private server (SYSDBA/masterkey). The server is
# stopped when the command ends; the command's exit status is passed on.
set -euo pipefail

self="$(readlink -f "$0")"
system_security=/var/lib/firebird/3.0/system/security3.fdb

listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
as_firebird() { setpriv --reuid=firebird --regid=firebird --init-groups "$@"; }

case "${1:-}" in
  start)
    dir="${OSTCONVERT_ISOLATED_DIR:?not inside isolated.sh}"
    if [ -f "$dir/server.pid" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null && listening; then exit 0; fi
    as_firebird env FIREBIRD="$dir/root" LC_ALL=C.UTF-8 /usr/sbin/firebird </dev/null >>"$dir/server.log" 2>&1 &
    for _ in $(seq 100); do
      if listening; then
        # The server's own process, not its launcher: the one that holds the port
        # (only ours can, in this network namespace).
        ss -ltnpH 'sport = :3050' | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -1 >"$dir/server.pid"
        exit 0
      fi
      sleep 0.1
    done
    echo "private firebird server did not start; see $dir/server.log" >&2
    exit 1
    ;;
  stop)
    dir="${OSTCONVERT_ISOLATED_DIR:?not inside isolated.sh}"
    [ -f "$dir/server.pid" ] || exit 0
    pid="$(cat "$dir/server.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
    for _ in $(seq 50); do
      listening || exit 0
      sleep 0.1
    done
    echo "private firebird server still listens after stop" >&2
    exit 1
    ;;
esac

if [ -z "${OSTCONVERT_ISOLATED_DIR:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "isolated.sh needs root" >&2; exit 77; }
  dir="$(mktemp -d /tmp/ostconvert-isolated.XXXXXX)"
  chmod 0777 "$dir"
  export OSTCONVERT_ISOLATED_DIR="$dir"
  status=0
  unshare --net --mount -- "$self" "$@" || status=$?
  rm -rf "$dir"
  exit "$status"
fi

# Inside the namespaces.
dir="$OSTCONVERT_ISOLATED_DIR"
ip link set lo up
mkdir -p "$dir/lock"
chown firebird:firebird "$dir/lock"
chmod 0770 "$dir/lock"
# The engine makes its lock folder on first use; a fresh machine may not have it yet.
if [ ! -d /tmp/firebird ]; then
  mkdir -p /tmp/firebird
  chown firebird:firebird /tmp/firebird
  chmod 0770 /tmp/firebird
fi
mount --bind "$dir/lock" /tmp/firebird
cp "$system_security" "$dir/security3.fdb"
chown firebird:firebird "$dir/security3.fdb"
mount --bind "$dir/security3.fdb" "$system_security"
# The server binds 127.0.0.1 whatever localhost resolves to here.
"$(dirname "$self")/../../scripts/firebird-server.sh" root "$dir/root"
printf "create or alter user SYSDBA password 'masterkey' using plugin Srp;\ncommit;\n" |
  as_firebird isql-fb -q -user SYSDBA "$system_security" >/dev/null

export OSTCONVERT_SERVER_CONTROL="$self"
status=0
"$@" || status=$?
"$self" stop || true
exit "$status"
