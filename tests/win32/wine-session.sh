# Sourced by scripts/win32-test.sh: an X server, a 32-bit wine prefix and a wine
# session that outlives every test. Each wine call is bounded in time.
#   wine_session_start BUILD_DIR   sets DISPLAY and WINEPREFIX, starts it all
#   wine_session_stop              ends what wine_session_start started

wine_session_pids=()

wine_session_start() {
  local build=$1
  export WINEDEBUG=-all WINEARCH=win32 WINEPREFIX="$PWD/$build/wineprefix"

  # A free display number, then Xvfb on it.
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  wine_session_pids+=($!)
  export DISPLAY=":$n"
  local i
  for i in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] || { echo "Xvfb did not start" >&2; return 1; }

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 180 wineboot -i >/dev/null 2>&1
    timeout 60 wine regedit /S "$(winepath_of tests/win32/wine-settings.reg)" >/dev/null 2>&1
    timeout 60 wineserver -w
  fi

  # The server, and a keeper that brings up the desktop and wine's background
  # processes, all detached from any output pipe, so that no test's output stays
  # held open by them.
  setsid timeout 1800 wineserver -f -p20 </dev/null >/dev/null 2>&1 &
  wine_session_pids+=($!)
  setsid timeout 1800 wine "$build/tests/win32/wine_keeper.exe" </dev/null >/dev/null 2>&1 &
  wine_session_pids+=($!)
  for i in $(seq 100); do
    xdotool search --name 'Wine desktop' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the wine desktop did not come up" >&2
  return 1
}

wine_session_stop() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  local pid
  for pid in "${wine_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  wine_session_pids=()
}

# A Linux path as wine's Z: drive names it.
winepath_of() {
  local path
  path=$(readlink -f "$1")
  echo "Z:${path//\//\\}"
}
