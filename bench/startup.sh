#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the calculator against a bare Qt window, under Xvfb: hyperfine in
# alternating rounds after a warm-up, then the ratio of the medians; peak memory
# of each from /usr/bin/time -v.
set -euo pipefail
build_dir=$1
rounds=${ROUNDS:-10}  # 3 runs of each per round: 30 runs each
ours="$build_dir/bench/StartupBench"
bare="$build_dir/bench/BareQtBench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out/runtime" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  for round in $(seq "$1"); do
    hyperfine -N --style none --warmup 2 --runs 3 --export-json "$4/round$round.json" \
      "$2" "$2 --first-paint" "$3" >/dev/null 2>&1
  done
  for i in $(seq 9); do
    /usr/bin/time -f %M "$2" 2>>"$4/ours.rss" >/dev/null
    /usr/bin/time -f %M "$3" 2>>"$4/bare.rss" >/dev/null
  done' _ "$rounds" "$ours" "$bare" "$out"

python3 - "$out" "$ours" "$bare" <<'PY'
import glob, json, statistics, sys
out, ours, bare = sys.argv[1:4]
first = ours + " --first-paint"
times = {ours: [], first: [], bare: []}
for f in sorted(glob.glob(f"{out}/round*.json")):
    for r in json.load(open(f))["results"]:
        times[r["command"]] += r["times"]
def rss(name):
    return statistics.median(int(line) for line in open(f"{out}/{name}.rss") if line.strip().isdigit()) / 1024
t_ours, t_bare = statistics.median(times[ours]) * 1000, statistics.median(times[bare]) * 1000
t_first = statistics.median(times[first]) * 1000
m_ours, m_bare = rss("ours"), rss("bare")
print(f"start-up until first painted, median of {len(times[first])} runs: L/C-Kalvora {t_first:.1f} ms, bare Qt window {t_bare:.1f} ms, ratio {t_first / t_bare:.3f}")
print(f"start-up until painted with its results (settled): L/C-Kalvora {t_ours:.1f} ms, ratio {t_ours / t_bare:.3f}")
print(f"peak memory (max RSS), median of 9 runs: L/C-Kalvora {m_ours:.1f} MiB, bare Qt window {m_bare:.1f} MiB, ratio {m_ours / m_bare:.3f}")
PY
