#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, installs it into a scratch root, starts the
# installed program under Xvfb and reads its window through AT-SPI, the
# interface screen readers use: the computed start-up values must be there.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/kalvora_*.deb)

# Every dependency the package declares is installed here.
IFS=',' read -ra deps <<<"$(dpkg-deb -f "$deb" Depends)"
for dep in "${deps[@]}"; do
  name=$(echo "$dep" | awk '{print $1}')
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" \
    || { echo "dependency not installed: $name"; exit 1; }
done

root="$work/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/kalvora"
test -x "$program"
test -f "$root/usr/share/applications/io.github.tamvelk.Kalvora.desktop"
test -f "$root/usr/share/icons/hicolor/256x256/apps/io.github.tamvelk.Kalvora.png"

bash "$here/../desktop/with-screen-reader.sh" "$program" "$here/read_window.py"
echo "1 passed, 0 failed"
