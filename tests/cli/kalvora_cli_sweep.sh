#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli --sweep as a user runs it, on small Touchstone files written
# here: one row per file in order, error rows and the exit status, the usage
# errors, and the --plot picture read back as SVG (python3's XML parser) and
# rendered (rsvg-convert). RUNNER (for example wine64) runs a program built
# for another system.
#   kalvora_cli_sweep.sh PROGRAM
source "$(dirname "$0")/sweep_harness.sh" "$1"

# A parallel circuit of Q 50 and 20 dB at 7.1 MHz (S21 = (1 + jQx)/(1 + N + jQx),
# x = f/f0 − f0/f, N = 9), 101 points over f0 ± 5·W, W = √(1 + N)·f0/Q, in
# kHz and MA: f0 7100.00 kHz, depth 20.000 dB, half-power width
# f0·(1 + N)/Q = 1420.000 kHz, Q 50. The same as a 1-port trace in DB, and
# wide (f0 ± 10·W, its ends 0.1 dB below the through level), and widest
# (f0/50 to 50·f0 in steps of equal ratio, its ends within 10^-4 dB of it),
# where the mean level of the ends is printed for --reference ends.
python3 - <<'PY'
import cmath, math
f0, q, n = 7.1e6, 50.0, 9.0
w = math.sqrt(1 + n) * f0 / q
def s21(f):
    x = f / f0 - f0 / f
    return (1 + 1j * q * x) / (1 + n + 1j * q * x)
def sweep(k, count):
    return [f0 + (0.13 - k) * w + i * 2 * k * w / (count - 1) for i in range(count)]
with open("worked.s2p", "w") as out:
    out.write("! a parallel circuit of Q 50, 20 dB at 7.1 MHz\n# KHZ S MA R 75\n")
    for f in sweep(5, 101):
        s = s21(f)
        out.write(f"{f / 1e3:.6f} 0 0 {abs(s):.12f} {math.degrees(cmath.phase(s)):.9f} 0 0 0 0\n")
with open("trace.s1p", "w") as out:
    out.write("# KHZ S DB\n")
    for f in sweep(5, 101):
        s = s21(f)
        out.write(f"{f / 1e3:.6f} {20 * math.log10(abs(s)):.9f} {math.degrees(cmath.phase(s)):.9f}\n")
with open("wide.s2p", "w") as out:
    out.write("# HZ S RI R 50\n")
    points = sweep(10, 201)
    for f in points:
        s = s21(f)
        out.write(f"{f:.3f} 0 0 {s.real:.12f} {s.imag:.12f} 0 0 0 0\n")
with open("widest.s2p", "w") as out:
    out.write("# HZ S RI R 50\n")
    points = [f0 / 50 * 2500 ** (i / 2000) for i in range(2001)]
    for f in points:
        s = s21(f)
        out.write(f"{f:.3f} 0 0 {s.real:.12f} {s.imag:.12f} 0 0 0 0\n")
    ends = (abs(s21(points[0])) + abs(s21(points[-1]))) / 2
with open("wide.depth", "w") as out:
    out.write(f"{20 + 20 * math.log10(ends):.3f}\n")
PY
printf '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n' >flat.s2p
printf '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n' >typo.s2p
empty_fit=",,,,,,,,"  # BW_kHz to next_points of an error row that has no fitted notch

run --sweep worked.s2p flat.s2p typo.s2p missing.s2p --capacitance 1000 --format csv
[ $? = 1 ] && [ "$(clean out | wc -l)" = 5 ] \
  && [ "$(clean out | head -1)" = "sweep,circuit,C_pF,L_uH,f_kHz,notch_dB,Z_ohm,Q_cap,Q_circuit,Q_coil,error,message,BW_kHz,Q_bandwidth,Q_bandwidth_uncertainty,fit_rms,C_fit_pF,L_fit_uH,next_start_kHz,next_stop_kHz,next_points" ] \
  && [ "$(field 1 sweep) $(field 1 f_kHz) $(field 1 notch_dB) $(field 1 Z_ohm) $(field 1 BW_kHz) $(field 1 Q_bandwidth) $(field 1 Q_bandwidth_uncertainty)" = "worked.s2p 7100.00 20.000 75 1420.000 50.00000 0.00000" ] \
  && [ -n "$(field 1 Q_circuit)" ] && [ -n "$(field 1 C_fit_pF)" ] && [ -n "$(field 1 L_fit_uH)" ] \
  && [ "$(clean out | sed -n 3p)" = "flat.s2p,parallel,1000,,,,,,,,no-notch,flat.s2p: no point lies below |S21| = 1 (0 dB),$empty_fit" ] \
  && [ "$(clean out | sed -n 4p)" = "typo.s2p,parallel,1000,,,,,,,,bad-sweep,typo.s2p:3: 'O.5' is not a number,$empty_fit" ] \
  && [ "$(clean out | sed -n 5p)" = "missing.s2p,parallel,1000,,,,,,,,bad-sweep,missing.s2p: cannot be read: No such file or directory,$empty_fit" ] \
  && [ ! -s err ] && pass || fail "four files, three error rows"

run --sweep worked.s2p --inductance 1 --capacitor-q 300 --impedance 50,0 --separator , --series --format tsv
[ $? = 0 ] && [ "$(FS=$'\t' field 1 circuit) $(FS=$'\t' field 1 Z_ohm) $(FS=$'\t' field 1 BW_kHz)" = 'series 50,0 1420,000' ] && pass || fail "separator, series, --impedance"

run --sweep trace.s1p --transmission --capacitance 1000 --format json
[ $? = 0 ] && clean out | grep -q '"notch_dB": "20.000"' && clean out | grep -q '"Z_ohm": "50"' && pass || fail "a 1-port trace with --transmission"
run --sweep trace.s1p --capacitance 1000 --format csv
[ $? = 1 ] && [ "$(field 1 error)" = bad-sweep ] && pass || fail "a 1-port file without --transmission"
# The ends of the widest sweep have reached the through level: the depth
# counts from them. Those of the wide one lie 0.1 dB below it, which moves Q
# by 1.4 %: refused, with the reference that fits it and a sweep wide enough.
run --sweep widest.s2p --reference ends --capacitance 1000 --format csv
[ $? = 0 ] && awk -v got="$(field 1 notch_dB)" -v want="$(cat wide.depth)" 'BEGIN { d = got - want; exit !(got != "" && d * d <= 1e-6) }' \
  && awk -v q="$(field 1 Q_bandwidth)" 'BEGIN { exit !(q != "" && (q - 50) * (q - 50) <= 1e-4) }' \
  && pass || fail "--reference ends: $(field 1 notch_dB), not $(cat wide.depth); Q $(field 1 Q_bandwidth)"
run --sweep wide.s2p --reference ends --capacitance 1000 --format tsv
[ $? = 1 ] && [ "$(FS=$'\t' field 1 error)" = not-one-notch ] && case "$(FS=$'\t' field 1 message)" in
  *"the ends lie"*"--reference fit"*"; sweep "*" kHz with "*" points") [ -n "$(FS=$'\t' field 1 next_points)" ] ;; *) false ;; esac \
  && pass || fail "--reference ends with ends short of the through level: $(field 1 error) $(field 1 message)"
run --sweep wide.s2p --reference fit --capacitance 1000 --format csv
[ $? = 0 ] && [ "$(field 1 notch_dB) $(field 1 Q_bandwidth)" = "20.000 50.00000" ] && pass || fail "--reference fit"

# The notch range's ends: the circuit Q of the depth read 0.5 dB lower and higher, as one measurement
# gives it with the file's 75 ohm.
run --frequency 7100 --notch 19.5 --impedance 75 --capacitance 1000 --format csv
low=$(field 1 Q_circuit)
run --frequency 7100 --notch 20.5 --impedance 75 --capacitance 1000 --format csv
high=$(field 1 Q_circuit)
run --sweep worked.s2p --capacitance 1000 --notch-error 0.5 --format csv
[ $? = 0 ] && [ -n "$low" ] && [ "$(field 1 Q_circuit_min) $(field 1 Q_circuit_max)" = "$low $high" ] \
  && pass || fail "a sweep's notch range: $(field 1 Q_circuit_min) $(field 1 Q_circuit_max), not $low $high"

run --sweep worked.s2p --capacitance 1000 --plot notch.svg
if [ $? = 0 ] && [ ! -e notch.svg.part ] && python3 - notch.svg <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"s": "http://www.w3.org/2000/svg"}
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg"
title = root.find("s:title", ns).text
assert title.startswith("worked.s2p: Q_circuit ") and "Q_bandwidth 50.00000 ± 0.00000 (from the notch's shape)" in title, title
points = [(float(c.get("cx")), float(c.get("cy"))) for c in root.findall(".//s:g[@class='points']/s:circle", ns)]
assert len(points) == 101, len(points)
assert all(a[0] < b[0] for a, b in zip(points, points[1:])), points
fit = [tuple(map(float, p.split(","))) for p in root.find(".//s:polyline[@class='fit']", ns).get("points").split()]
assert all(a[0] < b[0] for a, b in zip(fit, fit[1:]))
f0 = root.find(".//s:circle[@class='f0']", ns)
assert max(y for _, y in fit) == float(f0.get("cy")), "the fitted curve's floor is where f0 is marked"
edges = [float(e.get("x1")) for e in root.findall(".//s:line[@class='edge']", ns)]
assert len(edges) == 2 and edges[0] < float(f0.get("cx")) < edges[1], edges
texts = " ".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))
for expected in ("Frequency (MHz)", "|S21| re the through level (dB)", "f0 7.1000 MHz, depth 20.00 dB", "its width 1420.000 kHz"):
    assert expected in texts, (expected, texts)
PY
then rsvg-convert notch.svg -o notch.png && [ -s notch.png ] && pass || fail "rendering the plot"; else fail "--plot"; fi

# A long sweep (750,000 points) under a name with characters XML forbids (U+FFFF,
# a C0 control) and markup: the picture is XML that python3, xmllint and
# rsvg-convert take, the name shown with U+FFFD and escapes, and the sweep's
# line thinned to the plot's 750 pixel columns (four points each at most).
long_name=$(printf 'long\xef\xbf\xbf\x01<&>.s2p')
long_shown='long\ufffd\ufffd<&>.s2p'
if [ -n "${RUNNER:-}" ]; then  # Windows names (through wine) hold no C0 control, <, > or noncharacter
  long_name='long&.s2p'
  long_shown='long&.s2p'
fi
python3 - "$long_name" <<'PY'
import cmath, math, sys
f0, q, n = 7.1e6, 50.0, 9.0
w = math.sqrt(1 + n) * f0 / q
count = 750000
with open(sys.argv[1].encode("utf-8", "surrogateescape"), "w") as out:
    out.write("# HZ S RI R 50\n")
    for i in range(count):
        f = f0 - 5 * w + i * 10 * w / (count - 1)
        x = f / f0 - f0 / f
        s = (1 + 1j * q * x) / (1 + n + 1j * q * x)
        out.write(f"{f:.3f} 0 0 {s.real:.9f} {s.imag:.9f} 0 0 0 0\n")
PY
run --sweep "$long_name" --capacitance 1000 --plot long.svg
if [ $? = 0 ] && [ "$(stat -c %s long.svg)" -lt 1000000 ] && xmllint --noout long.svg && python3 - long.svg "$long_shown" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"s": "http://www.w3.org/2000/svg"}
root = ET.parse(sys.argv[1]).getroot()
shown = root.find(".//s:text[@class='file']", ns).text
assert shown == sys.argv[2].encode().decode("unicode_escape"), repr(shown)
line = root.find(".//s:polyline[@class='sweep']", ns).get("points").split()
assert 2 * 750 <= len(line) <= 4 * 750, len(line)
PY
then rsvg-convert long.svg -o long.png && [ -s long.png ] && pass || fail "rendering a long sweep's plot"; else fail "a long sweep's plot"; fi

expect_usage_error() {  # NAME PATTERN ARGS...
  local name=$1 pattern=$2
  shift 2
  run "$@"
  local got=$?
  if [ "$got" = 2 ] && [ ! -s out ] && [ "$(clean err | grep -c .)" = 1 ] && clean err | grep -qE "$pattern"; then pass; else fail "$name (status $got)"; fi
}
expect_usage_error "a plot of two files" "one --sweep file, not 2" --sweep worked.s2p flat.s2p --capacitance 1 --plot two.svg
# A plot that fails fails the run; the row it was drawn from is shown all the same.
expect_plot_error() {  # NAME PATTERN ARGS...
  local name=$1 pattern=$2
  shift 2
  run --format csv "$@"
  local got=$?
  if [ "$got" = 2 ] && [ "$(clean out | wc -l)" = 2 ] && [ "$(clean err | grep -c .)" = 1 ] && clean err | grep -qE "$pattern"; then pass; else fail "$name (status $got)"; fi
}
expect_plot_error "a plot without a notch" "no notch to draw: flat.s2p: no point" --sweep flat.s2p --capacitance 1 --plot flat.svg
expect_plot_error "a plot that cannot be written" "no-such-folder/n.svg: cannot create a file in its folder: No such file or directory$" --sweep worked.s2p --capacitance 1 --plot no-such-folder/n.svg
mkdir -p a-folder
expect_plot_error "a plot onto a folder" "a-folder: cannot be written: Is a directory$" --sweep worked.s2p --capacitance 1 --plot a-folder
[ ! -e a-folder.part ] && pass || fail "a plot that cannot be put in place leaves its part behind"
expect_usage_error "a sweep with a frequency" "^kalvora-cli: --frequency does not go with --sweep \\(it goes with one measurement\\)$" --sweep worked.s2p --capacitance 1 --frequency 7100
expect_usage_error "a sweep without C or L" "^kalvora-cli: --sweep needs --capacitance or --inductance$" --sweep worked.s2p
expect_usage_error "a sweep and a batch" "^kalvora-cli: FILE does not go with --sweep \\(it goes with a batch FILE\\)$" --sweep worked.s2p --capacitance 1 batch.csv
expect_usage_error "--reference without a sweep" "^kalvora-cli: --reference does not go with one measurement \\(it goes with --sweep\\)$" --frequency 7100 --notch 40 --impedance 50 --capacitance 500 --reference ends
expect_usage_error "an unknown reference" "reference" --sweep worked.s2p --capacitance 1 --reference middle

# How a file's numbers are read, each pinned by the row it gives (sweep, f_kHz,
# notch_dB, BW_kHz, Q_bandwidth, error, message; the worked circuit's values).
expect_sweep_row() {  # NAME STATUS FILE-TEXT EXPECTED ARGS...
  local name=$1 status=$2 text=$3 expected=$4
  shift 4
  printf '%b' "$text" >"$name"
  run --sweep "$name" --capacitance 1000 --format tsv "$@"
  local got=$? row="" column
  for column in sweep f_kHz notch_dB BW_kHz Q_bandwidth error message; do row+="${row:+,}$(FS=$'\t' field 1 $column)"; done
  if [ "$got" = "$status" ] && [ "$row" = "$expected" ]; then pass; else fail "$name (status $got): $row"; fi
}
# Frequencies and magnitudes with a leading +, as some analysers write them.
expect_sweep_row plus.s2p 0 "$(sed 's/^\([0-9]\)/+\1/; s/ 0 0 \([0-9]\)/ 0 0 +\1/' worked.s2p)" \
  'plus.s2p,7100.00,20.000,1420.000,50.00000,,'
# A frequency repeated by an export's rounding is read (spread between its
# neighbours); one frequency all through is no sweep.
expect_sweep_row repeated.s2p 0 "$(awk 'NR == 3 { print } { print }' worked.s2p)" \
  'repeated.s2p,7100.00,20.000,1420.000,50.0000,,'  # the spread frequency leaves Q known to 0.01
expect_sweep_row repeated.s1p 1 '# KHZ S MA\n2 1 0\n2 0.5 0\n2 1 0\n' \
  "repeated.s1p,,,,,bad-sweep,repeated.s1p:3: the frequency '2' repeats the one before" --transmission
expect_sweep_row ctrl-z.s2p 0 "$(cat worked.s2p)\x1A" 'ctrl-z.s2p,7100.00,20.000,1420.000,50.00000,,'
expect_sweep_row falling.s2p 1 '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n3 0 0 0.5 0 0 0 0 0\n2 0 0 0.3 0 0 0 0 0\n4 0 0 1 0 0 0 0 0\n' \
  "falling.s2p,,,,,bad-sweep,falling.s2p:4: the frequency '2' is below the one before"
expect_sweep_row negative.s2p 1 '# KHZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 -0.5 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n' \
  "negative.s2p,,,,,bad-sweep,negative.s2p:3: the magnitude '-0.5' is below 0"

finish
