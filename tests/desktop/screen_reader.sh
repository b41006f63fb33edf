#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the calculator on a private X server and accessibility bus and checks
# through AT-SPI what a screen reader hears while it recalculates.
#   screen_reader.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/with-screen-reader.sh" "$program" "$here/screen_reader.py"
