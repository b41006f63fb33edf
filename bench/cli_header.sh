#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli on a batch whose header row has 10^4, 10^5 and 10^6 columns (the
# required ones first, then distinct names), and the same header with its last
# name repeating an earlier one in another case, which is refused: wall time
# (median of 3) of reading the header and one row.
set -euo pipefail
cli=$1/cli/kalvora-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for columns in 10000 100000 1000000; do
  python3 - "$work" "$columns" <<'PY'
import sys
folder, columns = sys.argv[1], int(sys.argv[2])
names = ["f_kHz", "notch_dB", "Z_ohm", "C_pF"] + [f"note{i}" for i in range(4, columns - 1)]
for kind, last in (("distinct", "last"), ("repeated", "NOTE77")):
    with open(f"{folder}/{kind}.csv", "w") as out:
        out.write(",".join(names + [last]) + "\n7100,40,50,500\n")
PY
  for kind in distinct repeated; do
    for _ in 1 2 3; do
      start=$(date +%s.%N)
      "$cli" --format csv "$work/$kind.csv" >/dev/null 2>"$work/err" || true
      awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", b - a }'
    done | sort -n | sed -n 2p | { read -r t; echo "$columns columns, $kind: $t s ($(du -k "$work/$kind.csv" | cut -f1) kB; $(head -c 80 "$work/err"))"; }
  done
done
