#!/usr/bin/env bash
# Runs every fuzz target in turn for the same time, one at a time, and fails
# when any of them found something.
#
#   fuzz/all.sh SECONDS
#
# The seed of the random mutations is fixed (FUZZ_SEED, 1 unless set), so a
# short run on the same corpus repeats the same inputs as far as the time
# allows.  For each target the number of executions is printed.
set -uo pipefail
seconds=${1:?seconds}
top=$(cd "$(dirname "$0")/.." && pwd)
export FUZZ_SEED=${FUZZ_SEED:-1}
# FUZZ_TARGETS, when set, names the targets to run.
targets=${FUZZ_TARGETS:-"directives_fuzz conversion_fuzz conversion2_fuzz vq_text_fuzz
vq0_text_fuzz vq_messages_fuzz vq_commands_fuzz"}
failed=""
for target in $targets; do
  echo "== fuzz $target ($seconds s, seed $FUZZ_SEED)"
  if ! bash "$top/fuzz/run.sh" "$target" "$seconds"; then
    failed="$failed $target"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: findings or failures in:$failed" >&2
  exit 1
fi
echo "fuzz: no findings"
