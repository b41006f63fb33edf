#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The file type of Touchstone sweeps as a desktop resolves it (gio, through
# xdg-mime), from the shared-mime-info XML alone in a private data folder:
# exports that begin with '!' comment lines are sweeps, .s1p and .s2p by their
# name alone; other .ts files (Qt translations, MPEG transport streams,
# TypeScript) are not, even when they begin with '!'.
set -euo pipefail
mime_xml=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/data/mime/packages" "$work/config" "$work/etc" "$work/files"
cp "$mime_xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >/dev/null 2>&1  # not told it is no system folder
filetype() {
  XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work/data" XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME="$work/config" \
    XDG_CONFIG_DIRS="$work/etc" xdg-mime query filetype "$1"
}

cd "$work/files"
printf '! Exported by an analyser\n! Date: 2026-12-18\n# Hz S RI R 50\n1000000 0.5 0 0.5 0 0.5 0 0.5 0\n' >commented.ts
printf '!Version 2 after a comment\r\n[Version] 2.0\r\n# MHz S MA R 50\r\n' >commented-version2.ts
# A long first comment: the option line still within the 4 KiB a desktop reads.
{ printf '!'; head -c 3800 /dev/zero | tr '\0' 'c'; printf '\n# GHz S DB R 50\n'; } >long-comment.ts
printf '! comments and nothing else\n' >comments-only.s2p
printf '1000000 0.5 0\n2000000 0.1 0\n' >numbers.S1P
printf '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="de">\n</TS>\n' >kalvora_de.ts
# Two 188-byte packets of a transport stream, each opening with its sync byte 0x47.
{ printf '\x47\x40\x00\x10\x00\x00\xb0\x0d'; head -c 180 /dev/zero; printf '\x47\x41\x00\x11'; head -c 184 /dev/zero; } >stream.ts
printf '! not a comment here\nexport const notch: number = 40;\n' >bang.ts
printf '!\n# Hz Z RI R 50\n' >impedances.ts

passed=0
failed=0
expect() {  # FILE IS|NOT
  local got
  got=$(filetype "$1")
  if { [ "$2" = IS ] && [ "$got" = application/x-touchstone ]; } \
     || { [ "$2" = NOT ] && [ -n "$got" ] && [ "$got" != application/x-touchstone ]; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1 is $got"
  fi
}
expect commented.ts IS
expect commented-version2.ts IS
expect long-comment.ts IS
expect comments-only.s2p IS
expect numbers.S1P IS
expect kalvora_de.ts NOT
expect stream.ts NOT
expect bang.ts NOT
expect impedances.ts NOT
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
