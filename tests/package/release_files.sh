#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The release's files agree with the one version: CHANGELOG.md opens with it
# and its date, the AppStream release names them; and the screenshot the
# AppStream data names is the one the README shows, so publishing docs/ is all
# that is left to do.
#   release_files.sh SOURCE_DIR METAINFO VERSION DATE
set -euo pipefail
source_dir=$1
metainfo=$2
version=$3
date=$4
fail() { echo "$1"; echo "0 passed, 1 failed"; exit 1; }

heading=$(grep -m1 '^## ' "$source_dir/CHANGELOG.md")
[ "$heading" = "## $version — $date" ] || fail "CHANGELOG.md opens with '$heading', not '## $version — $date'"
grep -q "<release version=\"$version\" date=\"$date\"" "$metainfo" || fail "the AppStream release is not $version of $date"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "no project licence in the AppStream data"

image=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g')
shown=$(grep -o '](docs/[^)]*)' "$source_dir/README.md" | head -n1 | sed 's/](\(.*\))/\1/')
[ "$(basename "$image")" = "$(basename "$shown")" ] || fail "AppStream shows $(basename "$image"), the README $shown"
[ -f "$source_dir/$shown" ] || fail "$shown is missing"
echo "1 passed, 0 failed"
