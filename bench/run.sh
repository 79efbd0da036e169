#!/usr/bin/env bash
# Runs the whole-program benchmarks side by side with the tools people would
# use instead and prints a table of medians and ratios.
#
#   bench/run.sh [WORKDIR]      (default WORKDIR: /tmp/qv-bench)
#
# Needs hyperfine, m4 and GNU time (Debian: apt-get install hyperfine m4
# time); Google Benchmark (libbenchmark-dev) only for the micro-benchmarks,
# which are built when it is installed.
# Set QUICK=1 for small inputs (a smoke run of the script itself).
# With REF=<build directory> (one holding quorvel, quorvel2, VQ and VQ0,
# such as a build of an earlier commit), the programs built here are then
# checked against those of REF with bench/same_output.sh and
# bench/same_output_vq.sh: no byte, message or status may differ.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
ref=
if [ -n "${REF:-}" ]; then ref=$(cd "$REF" && pwd); fi
work=${1:-/tmp/qv-bench}
mkdir -p "$work"
for tool in hyperfine m4 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install hyperfine m4 time)" >&2; exit 2; }
done

build="$top/build-bench"
# Link-time optimisation lets the small accessors of the grid and the tables
# inline across files: about 17% fewer instructions for quorvel.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF \
  -DQV_BENCH=ON -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
# VQ reads its message file next to itself.
cp "$top/VQ.MSG" "$build/"
VQ="$build/VQ"
QV="$build/quorvel"
# quorvel's reading and writing without the text-or-mathematics decision.
FLOOR="$build/bench/quorvel_floor"

if [ "${QUICK:-0}" = 1 ]; then
  plain=1M macro=1M skips=1M chi_small=1M chi_large=10M runs=3
else
  plain=50M macro=20M skips=20M chi_small=10M chi_large=100M runs=5
fi
gen="python3 $top/bench/gen.py"
cd "$work"
[ -s plain.txt ] && [ "$(stat -c %s plain.txt)" -ge "${plain%M}000000" ] || $gen plain plain.txt $plain
$gen macro macro.vq macro.m4 $macro
$gen skips skips.vq $skips
docs=("$top"/examples/*.CHI)
$gen chi small.CHI $chi_small "${docs[@]}"
$gen chi large.CHI $chi_large "${docs[@]}"
cp "$top/QUORVEL.CNV" .

# The expanded macro text must be the same from both processors.
"$VQ" macro.vq > macro.vq.out
m4 -P macro.m4 > macro.m4.out
cmp -s macro.vq.out macro.m4.out || { echo "bench: VQ and m4 expand the macro text differently" >&2; exit 1; }

hf() { local name=$1; shift; hyperfine -N --style none --warmup 1 --runs $runs --export-json "$name.json" "$@" >/dev/null; }
hf plain "$VQ plain.txt" "m4 -P plain.txt" "wc -w plain.txt"
hf macro "$VQ macro.vq" "m4 -P macro.m4"
hf skips "$VQ skips.vq"
hf chi_small "$QV small out-small" "$FLOOR small.CHI floor-small.TEX" "wc -w small.CHI"
hf chi_large "$QV large out-large" "$FLOOR large.CHI floor-large.TEX" "wc -w large.CHI"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
{
  echo "vq_small $(peak "$VQ" skips.vq)"
  echo "vq_large $(peak "$VQ" plain.txt)"
  echo "qv_small $(peak "$QV" small out-small)"
  echo "qv_large $(peak "$QV" large out-large)"
} > peak.txt

python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
def med(name):
    with open(os.path.join(work, name + ".json")) as f:
        return [r["median"] for r in json.load(f)["results"]]
def mb(path):
    return os.path.getsize(os.path.join(work, path)) / 1e6
rows = []
p = med("plain");  rows.append(("plain text %.0f MB" % mb("plain.txt"), p, ["VQ", "m4 -P", "wc -w"]))
m = med("macro");  rows.append(("macro-dense %.0f MB" % mb("macro.vq"), m, ["VQ", "m4 -P"]))
s = med("skips");  rows.append(("skip-heavy %.0f MB" % mb("skips.vq"), s, ["VQ"]))
chi = ["quorvel", "quorvel_floor", "wc -w"]
cs = med("chi_small"); rows.append(("ChiWriter %.0f MB" % mb("small.CHI"), cs, chi))
cl = med("chi_large"); rows.append(("ChiWriter %.0f MB" % mb("large.CHI"), cl, chi))
print("| workload | program | median s | MB/s |")
print("|---|---|---|---|")
sizes = {"plain": mb("plain.txt")}
for (label, times, progs) in rows:
    size = float(label.split()[-2])
    for prog, t in zip(progs, times):
        print("| %s | %s | %.3f | %.1f |" % (label, prog, t, size / t))
print()
print("| ratio | value | target |")
print("|---|---|---|")
print("| m4 / VQ, plain text | %.2f | >= 4 |" % (p[1] / p[0]))
print("| VQ / wc -w, plain text | %.2f | <= 1.5 |" % (p[0] / p[2]))
print("| m4 / VQ, macro-dense | %.2f | >= 2 |" % (m[1] / m[0]))
print("| quorvel / wc -w, small document | %.2f | <= 3 |" % (cs[0] / cs[2]))
print("| quorvel / wc -w, large document | %.2f | <= 3 |" % (cl[0] / cl[2]))
print("| quorvel_floor / wc -w, small document (reading and writing only) | %.2f | |" % (cs[1] / cs[2]))
print("| quorvel_floor / wc -w, large document (reading and writing only) | %.2f | |" % (cl[1] / cl[2]))
print("| quorvel large / small | %.2f | <= 11 |" % (cl[0] / cs[0]))
peak = dict(l.split() for l in open(os.path.join(work, "peak.txt")))
print()
print("| peak resident memory | smallest input KiB | largest input KiB |")
print("|---|---|---|")
print("| VQ | %s | %s |" % (peak["vq_small"], peak["vq_large"]))
print("| quorvel | %s | %s |" % (peak["qv_small"], peak["qv_large"]))
PY

if [ -n "$ref" ]; then
  echo
  bash "$top/bench/same_output.sh" "$ref" "$build" "$work/same"
  bash "$top/bench/same_output_vq.sh" "$ref" "$build" "$work/same-vq"
fi
