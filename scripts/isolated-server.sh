#!/usr/bin/env bash
# Runs a command with a Firebird server of its own on 127.0.0.1:3050, in a private
# network and mount namespace: its own copy of the security database, its own
# lock folder (/tmp/firebird), its own root (the project's firebird.conf, which
# binds 127.0.0.1) and its own port, so that stopping or killing that server, or
# a process attached to it, touches no other server, test or lock file.
#   scripts/isolated-server.sh COMMAND [ARG...]   (needs root, for unshare and bind mounts)
# Inside, OSTCONVERT_SERVER_CONTROL names this script; "$OSTCONVERT_SERVER_CONTROL
# start|stop" starts or stops the private server (SYSDBA/masterkey). The server is
# stopped when the command ends; the command's exit status is passed on.
set -euo pipefail

self="$(readlink -f "$0")"
system_security=/var/lib/firebird/3.0/system/security3.fdb

. "$(dirname "$self")/firebird-server-lib.sh"

case "${1:-}" in
  start)
    dir="${OSTCONVERT_ISOLATED_DIR:?not inside isolated-server.sh}"
    if running "$dir/server.pid" && listening; then exit 0; fi
    launch_server "$dir/root" "$dir/server.pid" "$dir/server.log"
    exit 0
    ;;
  stop)
    dir="${OSTCONVERT_ISOLATED_DIR:?not inside isolated-server.sh}"
    [ -f "$dir/server.pid" ] || exit 0
    stop_server "$dir/server.pid"
    for _ in $(seq 50); do
      listening || exit 0
      sleep 0.1
    done
    echo "private firebird server still listens after stop" >&2
    exit 1
    ;;
esac

if [ -z "${OSTCONVERT_ISOLATED_DIR:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "isolated-server.sh needs root" >&2; exit 77; }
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
make_root "$dir/root"
printf "create or alter user SYSDBA password 'masterkey' using plugin Srp;\ncommit;\n" |
  as_firebird isql-fb -q -user SYSDBA "$system_security" >/dev/null

export OSTCONVERT_SERVER_CONTROL="$self"
status=0
"$@" || status=$?
"$self" stop || true
exit "$status"
