# Shell functions for starting and stopping a Firebird server on 127.0.0.1:3050,
# sourced by scripts/firebird-server.sh (the shared test server) and
# scripts/isolated-server.sh (a private one in its own namespaces). Not a
# program of its own.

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

# True when the pid file $1 names a live process.
running() {
  [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null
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

# launch_server ROOT PIDFILE LOG [setsid]: starts the server on ROOT as the
# server's user, its output appended to LOG, and waits until it listens; then
# PIDFILE holds its pid. With "setsid" it runs in a session of its own. A server
# that does not come up is killed and the function fails.
launch_server() {
  local root=$1 pidfile=$2 log=$3 launched
  # File names reach the server in UTF-8; under the C locale it cannot turn a
  # Cyrillic one into a path.
  as_firebird env FIREBIRD="$root" LC_ALL=C.UTF-8 ${4:+"$4"} /usr/sbin/firebird </dev/null >>"$log" 2>&1 &
  launched=$!
  for _ in $(seq 100); do
    if listening && [ -n "$(server_pid)" ]; then
      server_pid >"$pidfile"
      return 0
    fi
    sleep 0.1
  done
  kill "$launched" 2>/dev/null || true
  wait "$launched" 2>/dev/null || true
  echo "firebird server did not start on 127.0.0.1:3050; see $log" >&2
  return 1
}

# stop_server PIDFILE: stops the server PIDFILE names (TERM, after 10 s KILL) and
# removes the file.
stop_server() {
  local pidfile=$1 pid
  if running "$pidfile"; then
    pid="$(cat "$pidfile")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}
