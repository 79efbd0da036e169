#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer and runs it.
#
#   fuzz/run.sh TARGET SECONDS [JOBS]
#
# TARGET is one of: directives_fuzz conversion_fuzz conversion2_fuzz
# vq_text_fuzz vq0_text_fuzz vq_messages_fuzz vq_commands_fuzz.
# The corpus grows in fuzz/corpus/TARGET (not committed); the seeds come from
# the test fixtures and the examples.  Crashes are written to
# fuzz/findings/TARGET/ and make the script fail.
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
findings="$top/fuzz/findings/$target"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
python3 "$top/fuzz/seeds.py" "$target" "$top" "$seeds"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
status=0
"$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 -jobs="$jobs" -workers="$jobs" \
  "$corpus" "$seeds" < /dev/null 2>&1 | tail -n 25 || status=$?
if ls "$findings" | grep -q .; then
  echo "fuzz: findings in $findings" >&2
  exit 1
fi
exit $status
