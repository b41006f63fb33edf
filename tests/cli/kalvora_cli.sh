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
expect_batch "no lines skipped" 1 batch.expected.csv --skip-lines 0 --separator , --format csv --notch-error 0,5 batch.csv

run --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --capacitor-q 2000 --format tsv
[ $? = 0 ] && [ "$(clean "$out" | sed -n 2p)" = "$(printf 'parallel\t500\t1.00\t7100\t40\t50\t2000\t221\t248\t\t')" ] && pass || fail "one measurement"
run --frequency 7100 --notch 40 --impedance 50 --inductance 1 --series --format json
[ $? = 0 ] && clean "$out" | grep -q '"C_pF": "502"' && clean "$out" | grep -q '"Q_circuit": "177"' && pass || fail "one measurement, L given, series"
run --frequency 14,050.5 --notch 40 --impedance 50 --capacitance 500 --format csv  # grouped as a sheet writes it
[ $? = 0 ] && [ "$(clean "$out" | sed -n 2p)" = "parallel,500,0.26,14050.5,40,50,,437,,," ] && pass || fail "a grouped frequency"
# A depth too shallow for single precision, and the shallowest it holds (2^-150
# dB rounds to 0; just above it, 2^-149): Q = Z/(pi f L)·(10^(dB/20) − 1) ≈ 0.
run --frequency 7100 --notch 1e-46 --impedance 50 --capacitance 500 --format csv
[ $? = 1 ] && [ "$(clean "$out" | sed -n 2p)" = "parallel,500,1.00,7100,1e-46,50,,,,not-a-notch,\"notch_dB '1e-46' is too small to compute a Q from: held in single precision, as every depth is, a depth of 2^-150 dB (7.00649e-46) or less is 0; any above it is computed with\"" ] \
  && pass || fail "one measurement, a notch too small to hold"
run --frequency 7100 --notch 7.0065e-46 --impedance 50 --capacitance 500 --format csv
[ $? = 0 ] && [ "$(clean "$out" | sed -n 2p)" = "parallel,500,1.00,7100,7.0065e-46,50,,0.0,,," ] && pass || fail "one measurement, the shallowest notch held"
run --version
[ $? = 0 ] && [ "$(clean "$out")" = "kalvora-cli $version" ] && pass || fail "--version"
run --help
[ $? = 0 ] && clean "$out" | grep -e "--notch-error" >/dev/null \
  && clean "$out" | grep -xF "  one measurement: needs --frequency, --notch, --impedance and --capacitance or --inductance; takes --capacitor-q, --series, --separator, --notch-error and --format" >/dev/null \
  && clean "$out" | grep -xF "  a batch FILE: takes --skip-lines, --separator, --notch-error and --format" >/dev/null \
  && clean "$out" | grep -xE "  --frequency kHz +Resonance frequency in kHz \[one measurement\]" >/dev/null \
  && clean "$out" | grep -xF "  --sweep FILE...: needs --capacitance or --inductance; takes --impedance, --capacitor-q, --series, --plot, --reference, --transmission, --separator, --notch-error and --format" >/dev/null \
  && pass || fail "--help"

# Excel's "CSV UTF-8": a byte-order mark, sep=, CR LF, an empty row, blanks, a column of its own.
printf '\xef\xbb\xbfsep=;\r\n circuit ;C_pF;f_kHz;notch_dB;Z_ohm;Farbe;\r\n S ;500;7100;40;50;rot;\r\n;;;;;;\r\n' >excel.csv
run --format csv excel.csv
[ $? = 0 ] && [ "$(clean "$out")" = "$(printf 'circuit,C_pF,L_uH,f_kHz,notch_dB,Z_ohm,Q_cap,Q_circuit,Q_coil,error,message,Farbe\nseries,500,"1,00",7100,40,50,,178,,,,rot')" ] \
  && [ ! -s "$err" ] && pass || fail "a spreadsheet's export"
rm -f excel.csv

# Batches as people make them, read from standard input: each row's input,
# the exit status and the output expected, written here.
expect_output() {  # NAME STATUS INPUT EXPECTED ARGS...
  local name=$1 status=$2 input=$3 expected=$4
  shift 4
  printf '%b' "$input" | "${runner[@]}" "$program" "$@" - >"$out" 2>"$err"
  local got=$?
  if [ "$got" = "$status" ] && [ "$(clean "$out")" = "$(printf '%b' "$expected")" ] && [ ! -s "$err" ]; then pass; else fail "$name (status $got)"; fi
}
H='circuit,C_pF,L_uH,f_kHz,notch_dB,Z_ohm,Q_cap,Q_circuit,Q_coil,error,message'
expect_output "a quote in a header name" 0 'Spule 3/4";f_kHz;notch_dB;Z_ohm;C_pF\nT1;7100;40;50;500\n' \
  "$H,\"Spule 3/4\"\"\"\nparallel,500,\"1,00\",7100,40,50,,221,,,,T1" --format csv
expect_output "a bad row is a row" 1 'circuit;f_kHz;notch_dB;Z_ohm;C_pF;L_uH\nX;7100;40;50;500;\nP;7100;40;50;500;1\nP;7100;40;50;;\nP;7100;40;50;500;\n' \
  "$H\nparallel,500,,7100,40,50,,,,unknown-circuit,<stdin>:2:1: circuit 'X' is neither parallel (P) nor series (S)\nparallel,500,1,7100,40,50,,,,both-components,<stdin>:3:5: both C_pF and L_uH are given\nparallel,,,7100,40,50,,,,no-component,<stdin>:4:5: neither C_pF nor L_uH is given\nparallel,500,\"1,00\",7100,40,50,,221,,," --format csv
expect_output "a notch as an analyser shows it" 1 'f_kHz,notch_dB,Z_ohm,L_uH\n7100,-40,50,1\n' \
  "$H\nparallel,502,1,7100,-40,50,,,,not-a-notch,\"notch_dB '-40' is no notch: a notch is the attenuation at resonance, a number of dB above 0 (40, not -40)\"" --format csv
# Grouped thousands give what the same numbers without grouping give.
ungrouped=$(printf 'f_kHz;notch_dB;Z_ohm;L_uH\n7100;40;50;1\n14050,5;40;50;1\n' | "${runner[@]}" "$program" --format csv - | tr -d '\r')
expect_output "a German sheet's grouped thousands" 0 'f_kHz;notch_dB;Z_ohm;L_uH\n7.100;40;50;1\n14.050,5;40;50;1\n' "$ungrouped" --format csv
[ "$(sed -n 2p <<<"$ungrouped")" = "parallel,502,1,7100,40,50,,222,,," ] && pass || fail "the ungrouped batch"
expect_output "a cell that reads two ways" 1 'f_kHz;notch_dB;Z_ohm;L_uH\n7.100;40.5;50;1\n' \
  "$H\nparallel,,1,7.100,40.5,50,,,,ambiguous-number,\"f_kHz '7.100' could be 7,1 or 7100: this file writes numbers with a decimal point and with a decimal comma\"" --format csv
expect_output "the other separator" 1 'f_kHz\tnotch_dB\tZ_ohm\tL_uH\n14050,5\t40\t50\t1\n' \
  "$H\nparallel,,1,\"14050,5\",40,50,,,,not-a-number,\"'14050,5' ist kein gültiger Fließkommawert. (f_kHz is a number with --separator ,)\"" --format csv
expect_output "spacer columns, a note beyond the header" 0 'f_kHz;notch_dB;Z_ohm;L_uH;;;Notiz\n7100;40;50;1;;;gut;;nachmessen\n' \
  "$H,,,Notiz\nparallel,502,1,7100,40,50,,222,,,,,,gut,,nachmessen" --format csv
expect_output "a Latin-1 degree sign" 1 'circuit;C_pF;L_uH;f_kHz;notch_dB;Z_ohm;Q_cap\nP;;1;7100;40\xb0;50;2000\n' \
  "$H\nparallel,502,1,7100,40°,50,2000,,,not-a-number,'40°' ist kein gültiger Fließkommawert." --format csv
expect_output "Windows-1252 carried as UTF-8" 0 'f_kHz;notch_dB;Z_ohm;L_uH;Bemerkung\n7100;40;50;1;Gr\xf6\xdfe \x80\n' \
  "$(tr , '\t' <<<"$H")\tBemerkung\nparallel\t502\t1\t7100\t40\t50\t\t222\t\t\t\tGröße €" --format tsv
expect_output "a title line skipped" 0 'Messreihe 3;;;\nf_kHz;notch_dB;Z_ohm;L_uH\n7100;40;50;1\n' \
  "$H\nparallel,502,1,7100,40,50,,222,,," --format csv --skip-lines 1
expect_output "no uncertainty" 0 'f_kHz;notch_dB;Z_ohm;L_uH\n7100;40;50;1\n' \
  "$H,Q_circuit_min,Q_circuit_max,Q_coil_min,Q_coil_max,range_error\nparallel,502,1,7100,40,50,,222,,,,222,222,,," --format csv --notch-error 0
expect_output "a table of German text and wide characters" 1 'f_kHz;notch_dB;Z_ohm;L_uH;Notiz\n7100;763,7;50;1;中文\n7100;40;50;1;a\xc2\xa0b\n' \
  "circuit   C_pF  L_uH  f_kHz  notch_dB  Z_ohm  Q_cap  Q_circuit  Q_coil  error     message                            Notiz
parallel  502   1     7100   763,7     50                               overflow  Überlauf bei Fließkommaoperation.  中文
parallel  502   1     7100   40        50            222                                                             a\\\\u00a0b"

# A title above the header: the message says where the header must be.
printf 'Messreihe 3;;;\nf_kHz;notch_dB;Z_ohm;L_uH\n7100;40;50;1\n' >title.csv
expect_usage_error "a title above the header" "^kalvora-cli: title.csv:1:1: this row names none of the columns .*: the header row must be the first line \(or give --skip-lines N for the lines before it\)$" title.csv
printf 'circuit,f_kHz,notch_dB,Z_ohm,C_pF\n\x1b[2J\x1b]0;x\x07\xfc,1,1,1,1\n' >escape.csv
run escape.csv
[ $? = 1 ] && [ ! -s "$err" ] && clean "$out" | grep -qF "escape.csv:2:1: circuit '\\x1b[2J\\x1b]0;x\\x07ü' is neither" \
  && ! clean "$out" | grep -q $'\x1b' && pass || fail "control characters in a message"
# Input that cannot be read stops the batch after whole rows: json stays an array.
printf 'f_kHz,notch_dB,Z_ohm,C_pF\n7100,40,50,500\n7100,"40,50,500\n7100,40,50,500\n' >quote.csv
run --format csv quote.csv
[ $? = 2 ] && [ "$(clean "$err")" = "kalvora-cli: quote.csv:3:2: a quote opened here is never closed" ] \
  && [ "$(clean "$out")" = "$(printf '%s\nparallel,500,1.00,7100,40,50,,221,,,' "$H")" ] && pass || fail "an unclosed quote, csv"
run --format json quote.csv
[ $? = 2 ] && [ "$(clean "$err")" = "kalvora-cli: quote.csv:3:2: a quote opened here is never closed" ] \
  && python3 -c 'import json, sys; rows = json.load(open(sys.argv[1])); assert [r["Q_circuit"] for r in rows] == ["221"], rows' "$out" \
  && pass || fail "an unclosed quote, json"
# 5,000 good rows and a bad one: every row is written, and the JSON is whole.
{ echo "circuit;f_kHz;notch_dB;Z_ohm;C_pF"; for _ in $(seq 5000); do echo "P;7100;40;50;500"; done; echo "X;7100;40;50;500"; } >many.csv
run --format json many.csv
[ $? = 1 ] && [ ! -s "$err" ] && python3 -c 'import json, sys; rows = json.load(open(sys.argv[1])); assert len(rows) == 5001 and rows[-1]["error"] == "unknown-circuit", len(rows)' "$out" \
  && pass || fail "a bad row after 5000"
rm -f title.csv escape.csv quote.csv many.csv
expect_usage_error "a missing file" "^kalvora-cli: no-such-file.csv: cannot be read: .+$" no-such-file.csv
expect_usage_error "a folder" "^kalvora-cli: \\.: cannot be read: .+$" .
expect_usage_error "an unknown format" "^kalvora-cli: --format: xml not in \{table,csv,tsv,json\}$" --format xml batch.csv
expect_usage_error "no frequency" "^kalvora-cli: one measurement needs --frequency \(" --notch 40 --impedance 50 --capacitance 500
expect_usage_error "C and L" "^kalvora-cli: give --capacitance or --inductance, not both$" --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --inductance 1
expect_usage_error "a file and options" "^kalvora-cli: --frequency does not go with a batch FILE \(it goes with one measurement\)$" --frequency 7100 batch.csv
expect_usage_error "--transmission alone" "^kalvora-cli: --transmission does not go with one measurement \(it goes with --sweep\)$" --transmission --frequency 7100 --notch 40 --impedance 50 --capacitance 500
expect_usage_error "--skip-lines with options" "skip-lines does not go with one measurement" --skip-lines 1 --frequency 7100 --notch 40 --impedance 50 --capacitance 500
expect_usage_error "a negative --skip-lines" "^kalvora-cli: --skip-lines: '-1' is not a whole number of at least 0$" --skip-lines=-1 batch.csv
expect_usage_error "a --skip-lines with a unit" "^kalvora-cli: --skip-lines: '1x' is not a whole number of at least 0$" --skip-lines 1x batch.csv
expect_usage_error "a negative notch error" "^kalvora-cli: --notch-error: '-0.5' is not a number of at least 0$" --notch-error=-0.5 batch.csv
expect_usage_error "nothing given" "^kalvora-cli: one measurement needs --frequency, --notch, --impedance and --capacitance or --inductance \(or give a batch FILE, or --sweep\)$"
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
"${runner[@]}" "$program" --help >/dev/full 2>"$err"
expect_lost_output $? "--help onto a full disk" "No space left on device|.+"
"${runner[@]}" "$program" --version >/dev/full 2>"$err"
expect_lost_output $? "--version onto a full disk" "No space left on device|.+"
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
  [ "${first%$'\r'}" = 'parallel,500,"1,00",7100,40,50,,221,,,' ] && pass || fail "the first row before the input ends"
  exec {CLI[1]}>&-
  wait "$CLI_PID" 2>/dev/null
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
