#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private X server (Xvfb) under a real window manager
# (openbox), where activation, focus and titles happen as on a desktop.
#   with-openbox.sh [--no-focus-new] COMMAND [ARG...]
# --no-focus-new: openbox does not give new windows the focus (as with
# focus-stealing prevention), so a new window is shown without being activated.
set -euo pipefail
focus_new=yes
if [ "${1:-}" = "--no-focus-new" ]; then
  focus_new=no
  shift
fi
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
# Ends a process, forcibly when it does not go within a second.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 20); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$1" 2>/dev/null || true
}
cleanup() {
  stop "$wm_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/rc.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>$focus_new</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
</openbox_config>
XML

# One X server with openbox on it, within 20 seconds each (a loaded machine is slow).
start_desktop() {
  rm -f "$work/display"
  # Xvfb picks a free display itself and writes its number: no races between parallel runs.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 400); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # The window manager is ready when it has announced itself on the root window.
  for _ in $(seq 400); do
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# A server or window manager that fails to come up is started again, twice at most.
for attempt in 1 2 3; do
  start_desktop && break
  echo "attempt $attempt: the X server or openbox did not start"
  cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null || true
  stop "$wm_pid"
  stop "$xvfb_pid"
  wm_pid=""
  xvfb_pid=""
  [ "$attempt" -lt 3 ] || exit 1
done

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
"$@"
