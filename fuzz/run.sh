#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer and runs it.
#
#   fuzz/run.sh TARGET SECONDS [JOBS]
#
# TARGET is one of: directives_fuzz conversion_fuzz conversion2_fuzz
# vq_text_fuzz vq0_text_fuzz vq_messages_fuzz vq_commands_fuzz.
# The corpus grows in fuzz/corpus/TARGET (not committed); the seeds come from
# the test fixtures and the examples.  Crashes are written to
# fuzz/findings/TARGET/ and make the script fail.  FUZZ_SEED, when set,
# fixes the seed of the mutations.  The whole log is kept in
# build-fuzz/logs/TARGET.log; the number of executions is printed.
# FUZZ_RUNS, when set, stops after that many inputs and starts from the seeds
# alone (an empty corpus), so that a run with FUZZ_SEED and FUZZ_RUNS repeats
# the same inputs on every machine: CI runs it so.
set -euo pipefail
target=${1:?target}
seconds=${2:?seconds}
jobs=${3:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQV_TESTS=OFF -DQV_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "$target" >/dev/null

seeds="$build/seeds/$target"
corpus="$top/fuzz/corpus/$target"
runs_option=()
if [ -n "${FUZZ_RUNS:-}" ]; then
  runs_option=(-runs="$FUZZ_RUNS")
  corpus="$build/fresh-corpus/$target"
  rm -rf "$corpus"
fi
findings="$top/fuzz/findings/$target"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
python3 "$top/fuzz/seeds.py" "$target" "$top" "$seeds"

seed_option=()
if [ -n "${FUZZ_SEED:-}" ]; then seed_option=(-seed="$FUZZ_SEED"); fi
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
mkdir -p "$build/logs"
log="$build/logs/$target.log"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
status=0
# One input may take up to 30 s: a text that puts a million expansions back
# in front of VQ's scanner before it is stopped takes seconds under the
# sanitizers on a busy machine, and is no hang.
"$build/fuzz/$target" -max_total_time="$seconds" "${runs_option[@]}" -timeout=30 -report_slow_units=30 \
  -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "${seed_option[@]}" \
  "${parallel[@]}" "$corpus" "$seeds" < /dev/null > "$log" 2>&1 || status=$?
grep -E "^(==[0-9]+==|SUMMARY|Done|stat::number_of_executed_units|stat::new_units)" \
  "$log" | head -n 20
if [ "$status" -ne 0 ]; then tail -n 40 "$log"; fi
# Crashes, leaks, hangs and memory blow-ups are findings; slow units are not.
if ls "$findings" | grep -qE '^(crash|leak|timeout|oom)-'; then
  echo "fuzz: findings in $findings" >&2
  exit 1
fi
exit $status
