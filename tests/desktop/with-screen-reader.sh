#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts PROGRAM on a private X server with a session bus and Qt's AT-SPI
# bridge on, and runs the Python READER (pyatspi) beside it, as a screen reader
# would; the reader's exit status is the result.
#   with-screen-reader.sh PROGRAM READER
set -euo pipefail
program=$1
reader=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 800x600x24" dbus-run-session -- bash -c '
  "$1" & pid=$!
  status=0
  /usr/bin/python3 "$2" 30 || status=$?
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  exit $status' _ "$program" "$reader"
