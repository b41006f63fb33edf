#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, installs it into a scratch root, starts the
# installed program under Xvfb and reads its window through AT-SPI, the
# interface screen readers use: the computed start-up values must be there.
# Then the desktop's view of the package's file type: Touchstone files resolve
# to it and open with the calculator (its desktop entry's command, as a file
# manager runs it), and other .ts files keep their type.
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

# What the packages' triggers (shared-mime-info's, desktop-file-utils') make
# of the installed files, read as a GNOME desktop reads them (gio), with
# nothing of the user's own.
test -f "$root/usr/share/mime/packages/io.github.tamvelk.Kalvora.xml"
update-mime-database "$root/usr/share/mime" 2>/dev/null  # not told it is no system folder
update-desktop-database "$root/usr/share/applications"
desktop() {
  XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_DATA_HOME="$work/home/data" \
    XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/home/etc" "$@"
}
mkdir -p "$work/files" "$work/home/data" "$work/home/config" "$work/home/etc"
cp "$here/../../docs/notch-sweep.s2p" "$work/files/Notch Sweep.s2p"
printf '! S21 alone\n# HZ S RI R 50\n7000000 0.5 0\n' >"$work/files/trace.S1P"
printf '[Version] 2.0\n# MHz S MA R 50\n[Number of Ports] 1\n' >"$work/files/version2.ts"
printf '# HZ S RI R 50\n7000000 0.5 0\n' >"$work/files/export"
printf '! Exported by an analyser\n# Hz S RI R 50\n7000000 0.5 0 0.5 0 0.5 0 0.5 0\n' >"$work/files/commented.ts"
printf '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="de">\n</TS>\n' \
  >"$work/files/kalvora_de.ts"
printf 'export const notch: number = 40;\n' >"$work/files/notch.ts"
types_failed=0
for pair in "Notch Sweep.s2p:application/x-touchstone" "trace.S1P:application/x-touchstone" \
            "version2.ts:application/x-touchstone" "export:application/x-touchstone" \
            "commented.ts:application/x-touchstone" \
            "kalvora_de.ts:text/vnd.trolltech.linguist" "notch.ts:text/vnd.trolltech.linguist"; do
  file=${pair%%:*}
  want=${pair#*:}
  got=$(desktop xdg-mime query filetype "$work/files/$file")
  echo "$file: $got"
  [ "$got" = "$want" ] || { echo "  not $want"; types_failed=1; }
done
[ "$types_failed" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }
default=$(desktop xdg-mime query default application/x-touchstone)
[ "$default" = "io.github.tamvelk.Kalvora.desktop" ] || { echo "Touchstone files open with '$default'"; exit 1; }

# Open with: the entry's command line, its file code replaced by the file, as
# the desktop entry specification has a file manager do it.
exec_line=$(grep -m1 '^Exec=' "$root/usr/share/applications/io.github.tamvelk.Kalvora.desktop")
[ "$exec_line" = "Exec=kalvora %f" ] || { echo "the desktop entry runs '$exec_line'"; exit 1; }
cat >"$work/open-with.sh" <<SCRIPT
#!/bin/sh
LC_ALL=C.UTF-8 exec "$program" "$work/files/Notch Sweep.s2p"
SCRIPT
chmod +x "$work/open-with.sh"
bash "$here/../desktop/with-screen-reader.sh" "$work/open-with.sh" "$here/read_opened_sweep.py"
echo "1 passed, 0 failed"
