#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window on Wayland, in a headless compositor (weston or mutter; neither
# activates a window, both leave the title bar to the program): it shows
# computed results; the title it sends the compositor (xdg_toplevel.set_title,
# read from the client's protocol log) is exactly its own; the window and a box
# asked to maximise stay at their size, and the compositor never closes the
# connection; its own title bar shows the caption from its start.
#   wayland.sh weston|mutter DESKTOPTEST
set -euo pipefail
compositor=$1
test_program=$2
if [ "$compositor" = mutter ] && [ -z "${KALVORA_IN_SESSION_BUS:-}" ]; then
  # mutter wants a session bus; the whole run gets a private one.
  KALVORA_IN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
work=$(mktemp -d)
compositor_pid=""
cleanup() {
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

case "$compositor" in
  weston) weston --backend=headless-backend.so --socket=kalvora-test --idle-time=0 >"$work/compositor.log" 2>&1 & ;;
  mutter) mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 --wayland-display=kalvora-test \
            >"$work/compositor.log" 2>&1 & ;;
  *) echo "unknown compositor: $compositor"; exit 2 ;;
esac
compositor_pid=$!
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/kalvora-test" ] && break
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/kalvora-test" ] || { echo "$compositor did not start"; cat "$work/compositor.log"; exit 1; }

fail() {
  echo "$1"
  echo "0 passed, 1 failed"
  exit 1
}

status=0
WAYLAND_DISPLAY=kalvora-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$test_program" aWindowShownWithoutActivationShowsResults aMaximiseLeavesTheWindowAtItsSize \
  aMaximiseLeavesABoxAtItsSize theOwnTitleBarShowsTheCaptionFromItsStart theSweepWindowHasTheSameFrame >"$work/test.log" 2>"$work/protocol.log" || status=$?
# What the program said, without the protocol: all of it when it failed (a
# crash's cause comes before its stack trace), else its end.
said=$(grep -v "^\[" "$work/protocol.log" | grep -v "^ *$" || true)
if [ "$status" -eq 0 ]; then tail -n 30 <<<"$said"; else cat <<<"$said"; fi
cat "$work/test.log"
[ "$status" -eq 0 ] || fail "the test program ended with status $status"
if grep -q 'wl_display@1\.error' "$work/protocol.log"; then
  fail "$compositor closed the connection: $(grep -o 'wl_display@1\.error.*' "$work/protocol.log" | head -n 1)"
fi
# The maximise requests reached the compositor, and the program turned them back.
grep -q 'set_maximized()' "$work/protocol.log" || fail "no maximise request reached $compositor"
grep -q 'unset_maximized()' "$work/protocol.log" || fail "the program never asked $compositor for the normal state again"

title="L/C Gütmessung$(printf '%49s' '')Tamvelk"
titles=$(grep -o 'set_title("L/C G[^"]*")' "$work/protocol.log" | sort -u)
[ "$titles" = "set_title(\"$title\")" ] || fail "titles sent to the compositor: ${titles:-none}"
echo "title on Wayland ($compositor): $title"
echo "1 passed, 0 failed"
