# Sourced: starts Xvfb with openbox when no display is set, for the host's window tests.
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
  done
  Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  VANTREL_XVFB_PID=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || return 1
  openbox >/dev/null 2>&1 &
  VANTREL_WM_PID=$!
  sleep 0.5
}
stop_display() {
  [ -n "${VANTREL_WM_PID:-}" ] && kill "$VANTREL_WM_PID" 2>/dev/null
  [ -n "${VANTREL_XVFB_PID:-}" ] && kill "$VANTREL_XVFB_PID" 2>/dev/null
  return 0
}
