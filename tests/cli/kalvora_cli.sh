#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli as a user runs it: a batch gives exactly the expected texts, one
# measurement from options, and every usage error is one line on stderr with
# exit status 2. RUNNER (for example wine64) runs a program built for another system.
#   kalvora_cli.sh PROGRAM TEST_DIR VERSION
set -uo pipefail
program=$1
cd "$2"
version=$3
runner=(${RUNNER:-})
failed=0
passed=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

run() { "${runner[@]}" "$program" "$@" >"$out" 2>"$err"; }
# Output without carriage returns: wine writes text with them.
clean() { tr -d '\r' <"$1"; }
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL $1"; echo "  stdout: $(clean "$out" | head -c 400)"; echo "  stderr: $(clean "$err")"; failed=$((failed + 1)); }

expect_batch() {  # NAME STATUS EXPECTED-FILE ARGS...
  local name=$1 status=$2 expected=$3
  shift 3
  run "$@"
  local got=$?
  if [ "$got" = "$status" ] && diff <(tr -d '\r' <"$expected") <(clean "$out") >/dev/null && [ ! -s "$err" ]; then pass; else fail "$name (status $got)"; diff <(tr -d '\r' <"$expected") <(clean "$out") | head -5; fi
}
expect_usage_error() {  # NAME PATTERN ARGS...
  local name=$1 pattern=$2
  shift 2
  run "$@"
  local got=$?
  if [ "$got" = 2 ] && [ ! -s "$out" ] && [ "$(clean "$err" | grep -c .)" = 1 ] && clean "$err" | grep -qE "$pattern"; then pass; else fail "$name (status $got)"; fi
}

expect_batch "a batch" 1 batch.expected.csv --separator , --format csv --notch-error 0,5 batch.csv
"${runner[@]}" "$program" --separator , --format csv --notch-error 0,5 - <batch.csv >"$out" 2>"$err"
[ $? = 1 ] && diff <(tr -d '\r' <batch.expected.csv) <(clean "$out") >/dev/null && pass || fail "a batch from standard input"

run --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --capacitor-q 2000 --format tsv
[ $? = 0 ] && [ "$(clean "$out" | sed -n 2p)" = "$(printf 'parallel\t500\t1.00\t7100\t40\t50\t2000\t221\t248\t\t')" ] && pass || fail "one measurement"
run --frequency 7100 --notch 40 --impedance 50 --inductance 1 --series --format json
[ $? = 0 ] && clean "$out" | grep -q '"C_pF": "502"' && clean "$out" | grep -q '"Q_circuit": "177"' && pass || fail "one measurement, L given, series"
run --version
[ $? = 0 ] && [ "$(clean "$out")" = "kalvora-cli $version" ] && pass || fail "--version"
run --help
[ $? = 0 ] && clean "$out" | grep -q -- "--notch-error" && pass || fail "--help"

printf 'f_kHz;notch_dB;Z_ohm;C_pF;Farbe\r\n' >unknown.csv
expect_usage_error "an unknown column" "^kalvora-cli: unknown.csv:1:5: unknown column 'Farbe'$" unknown.csv
printf 'f_kHz,notch_dB,Z_ohm,C_pF,L_uH\n7100,40,50,500,1\n' >both.csv
expect_usage_error "both C and L" "^kalvora-cli: both.csv:2:4: both C_pF and L_uH are given$" both.csv
rm -f unknown.csv both.csv
expect_usage_error "an unreadable file" "^kalvora-cli: no-such-file.csv: cannot be read$" no-such-file.csv
expect_usage_error "an unknown format" "format" --format xml batch.csv
expect_usage_error "no frequency" "needs --frequency" --notch 40 --impedance 50 --capacitance 500
expect_usage_error "C and L" "excludes" --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --inductance 1
expect_usage_error "a file and options" "either a batch" --frequency 7100 batch.csv
expect_usage_error "a bad notch error" "notch-error" --notch-error x batch.csv

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
