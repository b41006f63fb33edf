#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli on batches of random measurements (both circuits, both entry
# modes, a tenth ending in a message):
#   10,000 rows, CSV out: hyperfine, 10 runs;
#   1,000,000 rows (about 25 MB), CSV and JSON out: CPU time and peak memory
#   (/usr/bin/time, median of 3 runs);
#   a slow pipe: when the first row comes out, against when the input ends.
set -euo pipefail
build_dir=$1
cli=$build_dir/cli/kalvora-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Semicolons with decimal points, as --separator . says (a ;-delimited file reads the decimal comma by default).
python3 - "$work" <<'PY'
import random, sys
random.seed(7100)
def batch(name, rows):
    with open(f"{sys.argv[1]}/{name}", "w") as out:
        out.write("circuit;C_pF;L_uH;f_kHz;notch_dB;Z_ohm;Q_cap\n")
        for i in range(rows):
            circuit = random.choice(["P", "S"])
            c, l = (f"{random.uniform(10, 2000):.1f}", "") if i % 2 else ("", f"{random.uniform(0.1, 50):.2f}")
            notch = "0" if i % 10 == 0 else f"{random.uniform(3, 60):.1f}"
            out.write(f"{circuit};{c};{l};{random.uniform(100, 30000):.0f};{notch};50;{random.choice(['', '1500', '3000'])}\n")
batch("batch.csv", 10000)
batch("million.csv", 1000000)
PY
echo "== 10,000 rows, csv"
hyperfine -N --style basic --warmup 2 --runs 10 -i \
  "$cli --separator . --format csv $work/batch.csv" 2>&1 | grep -E "Time|Range"

echo "== 1,000,000 rows ($(du -m "$work/million.csv" | cut -f1) MB)"
for format in csv json table; do
  for _ in 1 2 3; do
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$cli" --separator . --format $format "$work/million.csv" >/dev/null || true
    tail -1 "$work/time" | awk '{ print $1 + $2, $3 }'  # (after "Command exited with non-zero status 1")
  done | sort -n | sed -n 2p | { read -r cpu rss; echo "$format: CPU ${cpu} s, peak RSS $((rss / 1024)) MB (median of 3)"; }
done

echo "== a slow pipe: 20 rows, one every 0.1 s"
start=$(date +%s.%N)
{ echo "circuit;C_pF;L_uH;f_kHz;notch_dB;Z_ohm;Q_cap"; for _ in $(seq 20); do echo "P;500;;7100;40;50;2000"; sleep 0.1; done; } \
  | "$cli" --format csv - | { read -r _; read -r _; awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "first row out after %.2f s\n", b - a }'; cat >/dev/null; }
echo "input ended after about 2.0 s"
