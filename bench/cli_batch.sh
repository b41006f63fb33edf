#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kalvora-cli on a batch of 10,000 measurements (both circuits, both entry
# modes, a tenth ending in a message), as CSV out: hyperfine, 10 runs.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/batch.csv" <<'PY'
import random, sys
random.seed(7100)
with open(sys.argv[1], "w") as out:
    out.write("circuit;C_pF;L_uH;f_kHz;notch_dB;Z_ohm;Q_cap\n")
    for i in range(10000):
        circuit = random.choice(["P", "S"])
        c, l = (f"{random.uniform(10, 2000):.1f}", "") if i % 2 else ("", f"{random.uniform(0.1, 50):.2f}")
        notch = "0" if i % 10 == 0 else f"{random.uniform(3, 60):.1f}"
        out.write(f"{circuit};{c};{l};{random.uniform(100, 30000):.0f};{notch};50;{random.choice(['', '1500', '3000'])}\n")
PY
hyperfine -N --style basic --warmup 2 --runs 10 -i \
  "$build_dir/cli/kalvora-cli --format csv $work/batch.csv" 2>&1 | grep -E "Time|Range"
