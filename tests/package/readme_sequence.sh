#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# README's commands in README's order, on a copy of the sources as a new clone
# has them (no build folders): ./dev run on a machine without a display builds
# the calculator and says that there is no display to open it on; ./dev package
# then builds a package that holds both programs and both manual pages,
# whatever ./dev run left configured.
#   readme_sequence.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$1"
  echo "0 passed, 1 failed"
  exit 1
}

copy="$work/kalvora"
mkdir "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What is committed, changed or new and not ignored, as it is in the work tree.
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
    | tar --null -T - -cf -) | tar -C "$copy" -xf -
else
  tar -C "$source_dir" --exclude='./build*' -cf - . | tar -C "$copy" -xf -
fi
cd "$copy"
[ ! -e build ] || fail "the copy has a build folder"

unset DISPLAY WAYLAND_DISPLAY
status=0
./dev run >"$work/run.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { tail -n 30 "$work/run.log"; fail "./dev run without a display ended with status $status, not 1"; }
last=$(tail -n 1 "$work/run.log")
[ "$last" = "No display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); ./dev screenshot shows it under Xvfb." ] \
  || { tail -n 30 "$work/run.log"; fail "./dev run without a display ended with '$last'"; }
[ -x build/app/kalvora ] || fail "./dev run built no build/app/kalvora"
[ ! -e build/cli/kalvora-cli ] || fail "./dev run built kalvora-cli, which it does not need"

./dev package >"$work/package.log" 2>&1 || { tail -n 30 "$work/package.log"; fail "./dev package failed"; }
debs=(build/kalvora_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "./dev package left ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
for file in ./usr/bin/kalvora ./usr/bin/kalvora-cli ./usr/share/man/man1/kalvora.1.gz ./usr/share/man/man1/kalvora-cli.1.gz; do
  grep -qxF "$file" "$work/contents" || fail "$deb lacks $file"
done
# The manual pages are the programs' own, each a page man can format.
dpkg-deb -x "$deb" "$work/root"
for page in kalvora kalvora-cli; do
  heading=$(zcat "$work/root/usr/share/man/man1/$page.1.gz" | grep -m1 '^\.TH')
  [ "${heading%% *}" = ".TH" ] && [ "$(echo "$heading" | awk '{print $2}')" = "${page^^}" ] \
    || fail "$page.1.gz opens with '$heading'"
done
"$work/root/usr/bin/kalvora-cli" --version | grep -q '^kalvora-cli ' || fail "the packaged kalvora-cli does not answer --version"
echo "1 passed, 0 failed"
