#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program COUNT times (default 30) and asks the window manager to
# close its window the moment the window manager lists it (_NET_CLOSE_WINDOW,
# which openbox passes on as WM_DELETE_WINDOW), whatever the start-up is doing.
# Every start must end by itself, within a bounded time. Run under with-openbox.sh.
#   early_close.sh PROGRAM [COUNT]
set -uo pipefail
program=$1
count=${2:-30}
exited=0
for round in $(seq "$count"); do
  # Reports the client list of the window manager now and on every change.
  coproc SPY { exec xprop -root -spy -notype _NET_CLIENT_LIST 2>/dev/null; }
  read -r -t 5 _ <&"${SPY[0]}"  # the list before the start
  "$program" &
  pid=$!
  id=""
  while [ -z "$id" ] && read -r -t 20 line <&"${SPY[0]}"; do
    id=$(grep -o '0x[0-9a-f]*' <<<"$line" | tail -n 1)
  done
  kill "$SPY_PID" 2>/dev/null
  wait "$SPY_PID" 2>/dev/null
  if [ -z "$id" ]; then
    echo "round $round: the window never appeared"
    kill "$pid" 2>/dev/null
    continue
  fi
  wmctrl -i -c "$id"
  for _ in $(seq 200); do  # up to 10 s
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "round $round: still running 10 s after the close request"
    kill "$pid"
  else
    wait "$pid" && exited=$((exited + 1)) || echo "round $round: exit status $?"
  fi
done
echo "$exited of $count early closes ended the program"
[ "$exited" -eq "$count" ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed"; exit 1; }
