#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli started under each foreign floating-point state (set before main
# by a preloaded library) gives byte for byte the results of the default state
# for the batch of worked examples and error cases, and never dies of SIGFPE.
#   foreign_states.sh PRELOAD_LIBRARY KALVORA_CLI TEST_DIR
set -uo pipefail
library=$1
program=$2
cd "$3"
expected=$("$program" --separator , --format csv --notch-error 0,5 batch.csv)
failed=0
for state in upward downward towardzero x87-53 x87-24 ftz-daz traps; do
  got=$(LD_PRELOAD="$library" KALVORA_FOREIGN_STATE=$state "$program" --separator , --format csv --notch-error 0,5 batch.csv)
  status=$?
  if [ "$status" != 1 ] || [ "$got" != "$expected" ]; then
    echo "FAIL $state: exit status $status"
    diff <(echo "$expected") <(echo "$got") | head -6
    failed=$((failed + 1))
  fi
done
echo "$((7 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
