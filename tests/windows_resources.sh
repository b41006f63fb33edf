#!/usr/bin/env bash
# Compiles the Windows resource script with the MinGW resource compiler and
# checks the icon and the version information that come out of it.
set -euo pipefail
rc=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
windres=x86_64-w64-mingw32-windres
# The script includes no headers; the host preprocessor serves where MinGW gcc is absent.
pre=(--preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED)
command -v $windres >/dev/null || { echo "missing $windres (binutils-mingw-w64-x86-64)"; exit 1; }
$windres "${pre[@]}" --include-dir "$(dirname "$rc")" -i "$rc" -O coff -o "$out/kalvora.o"
$windres "${pre[@]}" --include-dir "$(dirname "$rc")" -i "$rc" -O res -o "$out/kalvora.res"
$windres -i "$out/kalvora.res" -O rc -o "$out/roundtrip.rc"
expect() { grep -qE "$1" "$out/roundtrip.rc" || { echo "not in the compiled resources: $1"; cat "$out/roundtrip.rc"; exit 1; }; }
expect '^"MAINICON" 14'                     # the group icon the application loads by name
expect '"\\040\\040\\020\\000", 1, 4'       # one image: 32 x 32, 16 colours, 4 bits
expect '^LANGUAGE 7, 1'
expect 'FILEVERSION 1, ?0, ?1, ?0'
expect 'PRODUCTVERSION 1, ?0, ?1, ?0'
expect 'BLOCK "040704e4"|BLOCK "040704E4"'
expect 'VALUE "FileVersion", "1\.0\.1\.0"'
expect 'VALUE "ProductVersion", "1\.0\.0\.0"'
expect 'VALUE "InternalName", "Kalvora"'
expect 'VALUE "Translation", 0x407, 1252|VALUE "Translation", 0x0407, 1252'
echo "1 passed, 0 failed"
