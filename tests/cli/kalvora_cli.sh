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
expect_batch "a batch by its absolute path" 1 batch.expected.csv --separator , --format csv --notch-error 0,5 "$PWD/batch.csv"

run --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --capacitor-q 2000 --format tsv
[ $? = 0 ] && [ "$(clean "$out" | sed -n 2p)" = "$(printf 'parallel\t500\t1.00\t7100\t40\t50\t2000\t221\t248\t\t')" ] && pass || fail "one measurement"
run --frequency 7100 --notch 40 --impedance 50 --inductance 1 --series --format json
[ $? = 0 ] && clean "$out" | grep -q '"C_pF": "502"' && clean "$out" | grep -q '"Q_circuit": "177"' && pass || fail "one measurement, L given, series"
run --version
[ $? = 0 ] && [ "$(clean "$out")" = "kalvora-cli $version" ] && pass || fail "--version"
run --help
[ $? = 0 ] && clean "$out" | grep -q -- "--notch-error" && pass || fail "--help"

# Excel's "CSV UTF-8": a byte-order mark, sep=, CR LF, an empty row, blanks, a column of its own.
printf '\xef\xbb\xbfsep=;\r\n circuit ;C_pF;f_kHz;notch_dB;Z_ohm;Farbe;\r\n S ;500;7100;40;50;rot;\r\n;;;;;;\r\n' >excel.csv
run --format csv excel.csv
[ $? = 0 ] && [ "$(clean "$out")" = "$(printf 'circuit,C_pF,L_uH,f_kHz,notch_dB,Z_ohm,Q_cap,Q_circuit,Q_coil,error,message,Farbe\nseries,500,1.00,7100,40,50,,178,,,,rot')" ] \
  && [ ! -s "$err" ] && pass || fail "a spreadsheet's export"
printf 'f_kHz,notch_dB,Z_ohm,C_pF,L_uH\n7100,40,50,500,1\n' >both.csv
expect_usage_error "both C and L" "^kalvora-cli: both.csv:2:4: both C_pF and L_uH are given$" both.csv
printf 'circuit,f_kHz,notch_dB,Z_ohm,C_pF\n\x1b[2J\x1b]0;x\x07\xfc,1,1,1,1\n' >escape.csv
run escape.csv
[ $? = 2 ] && [ "$(clean "$err")" = "kalvora-cli: escape.csv:2:1: circuit '\x1b[2J\x1b]0;x\x07"$'\xef\xbf\xbd'"' is neither parallel (P) nor series (S)" ] \
  && pass || fail "control characters in a message"
printf 'f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,500\n7100,"40,50,500\n7100,40,50,500\n' >quote.csv
run --format csv quote.csv
[ $? = 2 ] && [ "$(clean "$err")" = "kalvora-cli: quote.csv:3:2: a quote opened here is never closed" ] && pass || fail "an unclosed quote"
rm -f excel.csv both.csv escape.csv quote.csv
expect_usage_error "a missing file" "^kalvora-cli: no-such-file.csv: cannot be read: .+$" no-such-file.csv
expect_usage_error "a folder" "^kalvora-cli: \\.: cannot be read: .+$" .
expect_usage_error "an unknown format" "format" --format xml batch.csv
expect_usage_error "no frequency" "needs --frequency" --notch 40 --impedance 50 --capacitance 500
expect_usage_error "C and L" "excludes" --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --inductance 1
expect_usage_error "a file and options" "either a batch" --frequency 7100 batch.csv
expect_usage_error "a bad notch error" "notch-error" --notch-error x batch.csv

# Notch-range ends that fail say why, and fail the run.
run --frequency 7100 --notch 763.6 --notch-error 0.5 --impedance 50 --capacitance 500 --format json
[ $? = 1 ] && clean "$out" | grep -q '"Q_circuit_max": null' && clean "$out" | grep -q '"range_error": "overflow"' && pass || fail "an end that overflows"

# A lost output is no success: one line naming the reason, status 2.
expect_lost_output() {  # NAME REASON-PATTERN (stdout already redirected by the caller)
  local got=$1 name=$2 pattern=$3
  if [ "$got" = 2 ] && [ "$(clean "$err" | grep -c .)" = 1 ] && clean "$err" | grep -qE "^kalvora-cli: cannot write the output: $pattern$"; then pass; else fail "$name (status $got)"; fi
}
"${runner[@]}" "$program" --format csv batch.csv >/dev/full 2>"$err"
expect_lost_output $? "a full disk" "No space left on device|.+"
if [ -z "${runner[*]}" ]; then  # descriptors and signals as a POSIX shell hands them on
  "$program" --format csv batch.csv >&- 2>"$err"
  expect_lost_output $? "a closed standard output" "Bad file descriptor"
  "$program" --format csv batch.csv 1</dev/null 2>"$err"
  expect_lost_output $? "a read-only standard output" "Bad file descriptor"
  big=$(mktemp)
  { echo "f_kHz;notch_dB;Z_ohm;C_pF"; for _ in $(seq 4000); do echo "7100;40;50;500"; done; } >"$big"
  (trap '' PIPE; "$program" --format csv "$big" 2>"$err" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}")
  expect_lost_output $? "a closed pipe, SIGPIPE ignored" "Broken pipe"
  "$program" --format csv "$big" 2>"$err" | head -c 1 >/dev/null
  [ "${PIPESTATUS[0]}" = 141 ] && [ ! -s "$err" ] && pass || fail "a closed pipe ends the run quietly"
  rm -f "$big"

  # The first row comes out while the input is still open: the writer waits
  # for it (up to a deadline) before it sends the rest.
  header="" first=""
  coproc CLI { "$program" --format csv - 2>/dev/null; }
  printf 'f_kHz;notch_dB;Z_ohm;C_pF\n7100;40;50;500\n' >&"${CLI[1]}"
  IFS= read -r -t 20 header <&"${CLI[0]}" && IFS= read -r -t 20 first <&"${CLI[0]}"
  [ "${first%$'\r'}" = "parallel,500,1.00,7100,40,50,,221,,," ] && pass || fail "the first row before the input ends"
  exec {CLI[1]}>&-
  wait "$CLI_PID" 2>/dev/null
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
