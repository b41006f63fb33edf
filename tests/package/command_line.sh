#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command line, with no display: --version and --help answer;
# more than one file, an unknown option or an empty file name is one line on
# stderr and exit status 2, and no window is tried.
#   command_line.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb  # a window would fail loudly here
failed=0
check() {  # NAME EXPECTED-STATUS EXPECTED-STDOUT-PATTERN EXPECTED-STDERR-LINES ARGS...
  local name=$1 status=$2 pattern=$3 lines=$4
  shift 4
  local out err got
  out=$("$program" "$@" 2>/tmp/kalvora-cl.$$)
  got=$?
  err=$(cat /tmp/kalvora-cl.$$)
  rm -f /tmp/kalvora-cl.$$
  if [ "$got" != "$status" ] || ! grep -qE "$pattern" <<<"$out" || [ "$(grep -c . <<<"$err")" != "$lines" ]; then
    echo "FAIL $name: status $got, stdout: $out, stderr: $err"
    failed=$((failed + 1))
  fi
}
check "--version" 0 "^kalvora ${version//./\\.}$" 0 --version
check "-v" 0 "^kalvora ${version//./\\.}$" 0 -v
check "--help" 0 "--version" 0 --help
check "--help names the file" 0 "^  file +A Touchstone file" 0 --help
check "--help with a file" 0 "Usage: .* \\[file\\]" 0 --help notch.s2p
check "--version with a file" 0 "^kalvora ${version//./\\.}$" 0 notch.s2p --version
check "unknown option" 2 "^$" 1 --frobnicate
check "two files" 2 "^$" 1 notch.s2p other.s2p
check "an empty file name" 2 "^$" 1 ""
check "--version and an unknown option" 2 "^$" 1 --version --frobnicate
# The refusal says why, in the words of the other refusals.
err=$("$program" notch.s2p other.s2p 2>&1 >/dev/null)
expected="kalvora: one sweep file at most, not 2 ('notch.s2p' and 'other.s2p') (try --help)"
[ "$err" = "$expected" ] || { echo "FAIL two files: '$err'"; failed=$((failed + 1)); }
[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed"; exit 1; }
