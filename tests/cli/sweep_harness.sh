# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run kalvora-cli on sweep files they write: a
# folder of their own, the program run through RUNNER (for example wine64,
# for a program built for another system), and the count of what passed.
#   source sweep_harness.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
runner=(${RUNNER:-})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
passed=0

run() { "${runner[@]}" "$program" "$@" >out 2>err; }
# Output without carriage returns: wine writes text with them.
clean() { tr -d '\r' <"$1"; }
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL $1"; echo "  stdout: $(clean out | head -c 600)"; echo "  stderr: $(clean err)"; failed=$((failed + 1)); }
# The value of a column in a row of CSV without quotes, or of TSV with FS set to a tab.
field() {  # ROW COLUMN
  clean out | awk -F "${FS:-,}" -v row="$1" -v col="$2" 'NR == 1 { for (i = 1; i <= NF; i++) at[$i] = i } NR == row + 1 { print $at[col] }'
}
# The closing line ctest reads, and the status.
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
