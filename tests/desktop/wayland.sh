#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window on Wayland, in a headless weston (which never activates a window):
# it shows computed results, and the title it sends the compositor
# (xdg_toplevel.set_title, read from the client's protocol log) is exactly its own.
#   wayland.sh DESKTOPTEST
set -euo pipefail
test_program=$1
work=$(mktemp -d)
weston_pid=""
trap '[ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=kalvora-test --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/kalvora-test" ] && break
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/kalvora-test" ] || { echo "weston did not start"; cat "$work/weston.log"; exit 1; }

status=0
WAYLAND_DISPLAY=kalvora-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$test_program" aWindowShownWithoutActivationShowsResults 2>"$work/protocol.log" || status=$?
if [ "$status" -ne 0 ]; then
  grep -v "^\[" "$work/protocol.log" | tail -n 30  # what the program said, without the protocol
  echo "0 passed, 1 failed"
  exit 1
fi
title="L/C Gütmessung$(printf '%49s' '')Tamvelk"
titles=$(grep -o 'set_title("[^"]*")' "$work/protocol.log" | sort -u)
if [ "$titles" != "set_title(\"$title\")" ]; then
  echo "titles sent to the compositor: ${titles:-none}"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "title on Wayland: $title"
echo "1 passed, 0 failed"
