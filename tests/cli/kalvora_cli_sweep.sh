#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli --sweep as a user runs it, on small Touchstone files written
# here: one row per file in order, error rows and the exit status, the usage
# errors, and the --plot picture read back as SVG (python3's XML parser) and
# rendered (rsvg-convert). RUNNER (for example wine64) runs a program built
# for another system.
#   kalvora_cli_sweep.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
runner=(${RUNNER:-})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
passed=0

run() { "${runner[@]}" "$program" "$@" >out 2>err; }
clean() { tr -d '\r' <"$1"; }
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL $1"; echo "  stdout: $(clean out | head -c 600)"; echo "  stderr: $(clean err)"; failed=$((failed + 1)); }
# The value of a column in a row of CSV without quotes, or of TSV with FS set to a tab.
field() {  # ROW COLUMN
  clean out | awk -F "${FS:-,}" -v row="$1" -v col="$2" 'NR == 1 { for (i = 1; i <= NF; i++) at[$i] = i } NR == row + 1 { print $at[col] }'
}

# |S21|² = 1 0.5 0.1 0.3 1 at 1 … 5 kHz: bottom 3.17 kHz, 10.378 dB, BW 2.443 kHz, Q 4.3 (worked by hand).
printf '# KHZ S MA R 75\n1 0 0 1 0 0 0 0 0\n2 0 0 0.70710678118654752 0 0 0 0 0\n3 0 0 0.31622776601683794 0 0 0 0 0\n4 0 0 0.54772255750516611 0 0 0 0 0\n5 0 0 1 0 0 0 0 0\n' >worked.s2p
printf '# KHZ S DB\n1 0 0\n2 -3.0103 0\n3 -10 0\n4 -5.2288 0\n5 0 0\n' >trace.s1p
printf '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n' >flat.s2p
printf '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n' >typo.s2p

run --sweep worked.s2p flat.s2p typo.s2p missing.s2p --capacitance 1000 --format csv
[ $? = 1 ] && [ "$(clean out | wc -l)" = 5 ] \
  && [ "$(clean out | head -1)" = "sweep,circuit,C_pF,L_uH,f_kHz,notch_dB,Z_ohm,Q_cap,Q_circuit,Q_coil,error,message,BW_kHz,Q_bandwidth,bandwidth_error" ] \
  && [ "$(field 1 sweep) $(field 1 f_kHz) $(field 1 notch_dB) $(field 1 Z_ohm) $(field 1 BW_kHz) $(field 1 Q_bandwidth)" = "worked.s2p 3.17 10.378 75 2.443 4.3" ] \
  && [ -n "$(field 1 Q_circuit)" ] \
  && [ "$(clean out | sed -n 3p)" = "flat.s2p,parallel,1000,,,,,,,,no-notch,flat.s2p: no point lies below |S21| = 1 (0 dB),,," ] \
  && [ "$(clean out | sed -n 4p)" = "typo.s2p,parallel,1000,,,,,,,,bad-sweep,typo.s2p:3: 'O.5' is not a number,,," ] \
  && [ "$(clean out | sed -n 5p)" = "missing.s2p,parallel,1000,,,,,,,,bad-sweep,missing.s2p: cannot be read,,," ] \
  && [ ! -s err ] && pass || fail "four files, three error rows"

run --sweep worked.s2p --inductance 1 --capacitor-q 300 --impedance 50,0 --separator , --series --format tsv
[ $? = 0 ] && [ "$(FS=$'\t' field 1 circuit) $(FS=$'\t' field 1 Z_ohm) $(FS=$'\t' field 1 BW_kHz)" = 'series 50,0 2,443' ] && pass || fail "separator, series, --impedance"

run --sweep trace.s1p --transmission --capacitance 1000 --format json
[ $? = 0 ] && clean out | grep -q '"notch_dB": "10.378"' && clean out | grep -q '"Z_ohm": "50"' && pass || fail "a 1-port trace with --transmission"
run --sweep trace.s1p --capacitance 1000 --format csv
[ $? = 1 ] && [ "$(field 1 error)" = bad-sweep ] && pass || fail "a 1-port file without --transmission"
# The ends' mean is 1 here too, so "ends" gives the same depth.
run --sweep worked.s2p --reference ends --capacitance 1000 --format csv
[ $? = 0 ] && [ "$(field 1 notch_dB)" = 10.378 ] && pass || fail "--reference ends"

run --sweep worked.s2p --capacitance 1000 --plot notch.svg
if [ $? = 0 ] && python3 - notch.svg <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"s": "http://www.w3.org/2000/svg"}
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg"
title = root.find("s:title", ns).text
assert title.startswith("worked.s2p: Q_circuit ") and "Q_bandwidth 4.3" in title, title
line = root.find(".//s:polyline[@class='sweep']", ns)
points = [tuple(map(float, p.split(","))) for p in line.get("points").split()]
assert len(points) == 5, points
assert all(a[0] < b[0] for a, b in zip(points, points[1:])), points
assert max(range(5), key=lambda i: points[i][1]) == 2, points  # the lowest level is drawn lowest
assert len(root.findall(".//s:g[@class='points']/s:circle", ns)) == 5
assert root.find(".//s:circle[@class='bottom']", ns) is not None
assert len(root.findall(".//s:line[@class='edge']", ns)) == 2
texts = " ".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))
assert "Frequency (kHz)" in texts and "|S21| (dB)" in texts and "3.17 kHz" in texts and "10.378 dB" in texts, texts
PY
then rsvg-convert notch.svg -o notch.png && [ -s notch.png ] && pass || fail "rendering the plot"; else fail "--plot"; fi

expect_usage_error() {  # NAME PATTERN ARGS...
  local name=$1 pattern=$2
  shift 2
  run "$@"
  local got=$?
  if [ "$got" = 2 ] && [ ! -s out ] && [ "$(clean err | grep -c .)" = 1 ] && clean err | grep -qE "$pattern"; then pass; else fail "$name (status $got)"; fi
}
expect_usage_error "a plot of two files" "one --sweep file, not 2" --sweep worked.s2p flat.s2p --capacitance 1 --plot two.svg
expect_usage_error "a plot without a notch" "no notch to draw: flat.s2p: no point" --sweep flat.s2p --capacitance 1 --plot flat.svg
expect_usage_error "a plot that cannot be written" "no-such-folder/n.svg: cannot be written" --sweep worked.s2p --capacitance 1 --plot no-such-folder/n.svg
expect_usage_error "a sweep with a frequency" "^kalvora-cli: --frequency does not go with --sweep \\(it goes with one measurement\\)$" --sweep worked.s2p --capacitance 1 --frequency 7100
expect_usage_error "a sweep without C or L" "^kalvora-cli: --sweep needs --capacitance or --inductance$" --sweep worked.s2p
expect_usage_error "a sweep and a batch" "^kalvora-cli: FILE does not go with --sweep \\(it goes with a batch FILE\\)$" --sweep worked.s2p --capacitance 1 batch.csv
expect_usage_error "--reference without a sweep" "^kalvora-cli: --reference does not go with one measurement \\(it goes with --sweep\\)$" --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --reference ends
expect_usage_error "an unknown reference" "reference" --sweep worked.s2p --capacitance 1 --reference middle

# How a file's numbers are read, each pinned by the row it gives (sweep, f_kHz,
# notch_dB, BW_kHz, Q_bandwidth, error, message; the worked example's values).
expect_sweep_row() {  # NAME STATUS FILE-TEXT EXPECTED ARGS...
  local name=$1 status=$2 text=$3 expected=$4
  shift 4
  printf '%b' "$text" >"$name"
  run --sweep "$name" --capacitance 1000 --format tsv "$@"
  local got=$? row="" column
  for column in sweep f_kHz notch_dB BW_kHz Q_bandwidth error message; do row+="${row:+,}$(FS=$'\t' field 1 $column)"; done
  if [ "$got" = "$status" ] && [ "$row" = "$expected" ]; then pass; else fail "$name (status $got): $row"; fi
}
expect_sweep_row plus.s2p 0 '# KHZ S MA R 75\n+1.000000E+00 0 0 +1 0 0 0 0 0\n+2.000000E+00 0 0 +7.0710678118654752E-01 0 0 0 0 0\n+3.000000E+00 0 0 +0.31622776601683794 0 0 0 0 0\n+4.000000E+00 0 0 0.54772255750516611 0 0 0 0 0\n+5.000000E+00 0 0 1 0 0 0 0 0\n' \
  'plus.s2p,3.17,10.378,2.443,4.3,,'
expect_sweep_row repeated.s1p 1 '# KHZ S MA\n1 1 0\n2 0.5 0\n2 0.3 0\n3 1 0\n' \
  "repeated.s1p,,,,,bad-sweep,repeated.s1p:4: the frequency '2' is not above the one before" --transmission
expect_sweep_row repeated.s2p 1 '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 0.5 0 0 0 0 0\n2 0 0 0.3 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n' \
  "repeated.s2p,,,,,bad-sweep,repeated.s2p:4: a line of the noise block holds 5 numbers, not 9"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
