#!/usr/bin/env bash
# Differential check of two builds of the converter: runs the quorvel and
# quorvel2 of REF_DIR and of NEW_DIR on the same inputs and compares the .TEX
# file, standard output, standard error and exit status byte for byte.
#
#   bench/same_output.sh REF_DIR NEW_DIR [WORKDIR]
#
# Inputs: generated ChiWriter documents (bench/gen.py chi, and chimix with
# several seeds: line groups of every example and fixture document picked at
# random, some shuffled or changed), every .CHI of examples/ and
# tests/converter/data/, each with the shipped QUORVEL.CNV and with every
# directive file of the fixtures; generated documents with the shipped file
# and a ties list added to it; the seed inputs of the directive-file and
# conversion fuzz targets (fuzz/seeds.py: directive file and document split
# at the first "\n\f\n"); the fuzz corpora of those targets in FUZZ_CORPUS
# (default fuzz/corpus, where fuzz/run.sh grows them, when it exists); and a
# few runs whose .TEX file is /dev/full.  There the new build must do what
# the reference did, or, against a reference that did not yet report the
# failure, end with result 4 (the output could not be written completely),
# print the same messages as the reference, and add "Disk full." at the end
# when the reference printed none (its failure showed only at the close).
# Prints one line per difference and a summary; exits 1 when anything
# differs.  QUICK=1 uses smaller documents.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: bench/same_output.sh REF_DIR NEW_DIR [WORKDIR]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
ref=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
work=${3:-/tmp/qv-same}
corpus=${FUZZ_CORPUS:-}
[ -z "$corpus" ] && [ -d "$top/fuzz/corpus" ] && corpus=$top/fuzz/corpus
rm -rf "$work"
mkdir -p "$work/docs" "$work/cnv" "$work/run"

runs=0
diffs=0

# run_one PROGRAM_DIR PROGRAM DIR DOC CNV [full]: converts DOC with CNV in DIR.
run_one() {
  local bin=$1/$2 dir=$3 doc=$4 cnv=$5 full=${6:-}
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$doc" "$dir/d.CHI"
  cp "$cnv" "$dir/c.CNV"
  [ -n "$full" ] && ln -s /dev/full "$dir/o.TEX"
  (cd "$dir" && "$bin" d o -Cc >stdout 2>stderr; echo $? >status)
  [ -n "$full" ] && rm -f "$dir/o.TEX"
  rm -f "$dir/d.CHI" "$dir/c.CNV"
}

# same_full: true when the new run into /dev/full did exactly what the
# reference did, or printed what the reference printed (with "Disk full."
# added at the end if the reference had none) and ended with result 4.
same_full() {
  local r=$work/run/ref n=$work/run/new disk_full='*** ERROR *** Disk full.'
  diff -r -q "$r" "$n" >/dev/null && return 0
  [ "$(cat "$n/status")" = 4 ] || return 1
  cmp -s "$r/stderr" "$n/stderr" || return 1
  diff -r -q -x stdout -x stderr -x status "$r" "$n" >/dev/null || return 1
  cmp -s "$r/stdout" "$n/stdout" && return 0
  ! grep -qxF "$disk_full" "$r/stdout" &&
    cmp -s <(cat "$r/stdout"; echo "$disk_full") "$n/stdout"
}

# check DOC CNV [full]: both levels, reference against new.
check() {
  local doc=$1 cnv=$2 full=${3:-} prog same
  for prog in quorvel quorvel2; do
    run_one "$ref" "$prog" "$work/run/ref" "$doc" "$cnv" "$full"
    run_one "$new" "$prog" "$work/run/new" "$doc" "$cnv" "$full"
    runs=$((runs + 1))
    if [ -n "$full" ]; then
      same_full && same=1 || same=0
    else
      diff -r -q "$work/run/ref" "$work/run/new" >/dev/null && same=1 || same=0
    fi
    if [ "$same" = 0 ]; then
      diffs=$((diffs + 1))
      echo "DIFFERS: $prog $doc -C$cnv ${full:+(output /dev/full)}"
      if [ "${KEEP:-0}" = 1 ]; then
        cp -r "$work/run/ref" "$work/ref.$diffs"
        cp -r "$work/run/new" "$work/new.$diffs"
      fi
    fi
  done
}

if [ "${QUICK:-0}" = 1 ]; then sizes=(300k 500k); else sizes=(1M 3M 5M); fi
mapfile -t fixture_docs < <(find "$top/examples" "$top/tests/converter/data" -type f -name '*.CHI' | sort)
mapfile -t fixture_cnvs < <(find "$top/tests/converter/data" -type f -iname '*.CNV' | sort)
cnvs=("$top/QUORVEL.CNV" "${fixture_cnvs[@]}")

# Generated documents with the shipped directive file.
gen="python3 $top/bench/gen.py"
n=0
for size in "${sizes[@]}"; do
  n=$((n + 1))
  $gen chi "$work/docs/chi$n.CHI" "$size" "$top"/examples/*.CHI
  check "$work/docs/chi$n.CHI" "$top/QUORVEL.CNV"
done
for seed in 1 2 3 4 5; do
  size=${sizes[$((seed % ${#sizes[@]}))]}
  $gen chimix "$work/docs/mix$seed.CHI" "$size" "$seed" "${fixture_docs[@]}"
  check "$work/docs/mix$seed.CHI" "$top/QUORVEL.CNV"
done
# The shipped directive file with a ties list: tied operators, letters and
# punctuation take the paths of composition and word analysis that test it.
{ cat "$top/QUORVEL.CNV"; echo 'TI 1 + 1 = 1 - 1 a 1 x 1 , 1 . 2 e 5 a 6 S 7 I'; } \
  > "$work/cnv/ties.CNV"
for doc in "$work/docs/chi1.CHI" "$work/docs/mix1.CHI" "$work/docs/mix2.CHI"; do
  check "$doc" "$work/cnv/ties.CNV"
done
# Smaller mixed documents with every directive file of the fixtures.
for seed in 11 12 13; do
  $gen chimix "$work/docs/small$seed.CHI" 100k "$seed" "${fixture_docs[@]}"
  for cnv in "${fixture_cnvs[@]}"; do check "$work/docs/small$seed.CHI" "$cnv"; done
done

# Every document of the examples and fixtures with every directive file.
for doc in "${fixture_docs[@]}"; do
  for cnv in "${cnvs[@]}"; do check "$doc" "$cnv"; done
done

# A failing output file: "Disk full." must come at the same point, or at the
# end when the failure shows only at the close.
for doc in "$work/docs/chi1.CHI" "$work/docs/mix1.CHI" "$top/examples/paper.CHI"; do
  check "$doc" "$top/QUORVEL.CNV" full
done

# directives_of DIR: every file of DIR as the directive file, with an example
# and a generated document.
directives_of() {
  local cnv
  for cnv in "$1"/*; do
    [ -f "$cnv" ] || continue
    check "$top/examples/formulas.CHI" "$cnv"
    check "$work/docs/small11.CHI" "$cnv"
  done
}

# conversions_of DIR: every file of DIR split into a directive file and a
# document at the first "\n\f\n", as the conversion fuzz harness does.
conversions_of() {
  local input
  mkdir -p "$work/split"
  for input in "$1"/*; do
    [ -f "$input" ] || continue
    python3 - "$input" "$work/split" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"\n\f\n")
cnv, doc = (data[:at + 1], data[at + 3:]) if at >= 0 else (b"", data)
open(sys.argv[2] + "/c.CNV", "wb").write(cnv)
open(sys.argv[2] + "/d.CHI", "wb").write(doc)
PY
    check "$work/split/d.CHI" "$work/split/c.CNV"
  done
}

# The seed inputs of the fuzz targets, made from the repository.
for target in directives_fuzz conversion_fuzz; do
  mkdir -p "$work/seeds/$target"
  python3 "$top/fuzz/seeds.py" "$target" "$top" "$work/seeds/$target"
done
directives_of "$work/seeds/directives_fuzz"
conversions_of "$work/seeds/conversion_fuzz"

# Fuzz corpora.
if [ -z "$corpus" ]; then
  echo "same_output: no FUZZ_CORPUS given and no fuzz/corpus, fuzz corpora skipped"
else
  [ -d "$corpus/directives_fuzz" ] && directives_of "$corpus/directives_fuzz"
  for target in conversion_fuzz conversion2_fuzz; do
    [ -d "$corpus/$target" ] && conversions_of "$corpus/$target"
  done
fi

echo "same_output: $runs comparisons, $diffs differing"
[ "$diffs" = 0 ]
