#!/usr/bin/env bash
# Differential check of two builds of the macro processor: runs the VQ and
# VQ0 of REF_DIR and of NEW_DIR on the same inputs and compares standard
# output, standard error, the exit status and every file the run leaves in
# its directory, byte for byte.
#
#   bench/same_output_vq.sh REF_DIR NEW_DIR [WORKDIR]
#
# Inputs: every end-to-end case of tests/macro/data (its files, links,
# standard input and command line, with its own program or both levels);
# examples/report.vq with the default options and with every report, marker
# and dump switched on; generated texts (bench/gen.py plain, macro and skips
# at several sizes, each with the default buffer, a small one and all
# reports on); the seed inputs of the VQ fuzz targets (fuzz/seeds.py), each
# with the options its first three bytes choose, as the fuzz harness does;
# the fuzz corpora of the VQ targets in FUZZ_CORPUS (default fuzz/corpus,
# when it exists); and a few runs whose output or error file is /dev/full.
# There the new build must end with 255 and print one "CAN'T WRITE ... FILE"
# line, either as the reference did or added to what a reference without it
# printed.
#
# The programs run from copies, so a message file beside either build is
# never read.  The memory lines of a dump show addresses, which differ from run to run:
# they are compared as "[memory]".  A run is stopped after TIME_LIMIT
# seconds (default 20); both builds stopped counts as the same.  Prints one
# line per difference and a summary; exits 1 when anything differs.  QUICK=1
# uses smaller texts; KEEP=1 keeps the runs that differ in WORKDIR.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: bench/same_output_vq.sh REF_DIR NEW_DIR [WORKDIR]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
ref=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
work=${3:-/tmp/qv-same-vq}
corpus=${FUZZ_CORPUS:-}
[ -z "$corpus" ] && [ -d "$top/fuzz/corpus" ] && corpus=$top/fuzz/corpus
limit=${TIME_LIMIT:-20}
rm -rf "$work"
mkdir -p "$work/texts" "$work/seeds" "$work/run" "$work/bin/ref" "$work/bin/new"
# The programs run from copies, found through PATH, so that each sees its
# own name as argv[0] and neither finds a message file beside itself.
for prog in VQ VQ0; do
  cp "$ref/$prog" "$work/bin/ref/$prog"
  cp "$new/$prog" "$work/bin/new/$prog"
done
ref=$work/bin/ref
new=$work/bin/new

runs=0
diffs=0

# prepare DIR SRC_IN LINKS_FILE: a fresh run directory holding the files of
# SRC_IN (may be empty) and the links of LINKS_FILE ("NAME TARGET" lines).
prepare() {
  local dir=$1 src=$2 links=$3 name target
  rm -rf "$dir" "$dir.meta"
  mkdir -p "$dir" "$dir.meta"
  if [ -n "$src" ] && [ -d "$src" ]; then cp -r "$src/." "$dir/"; fi
  if [ -n "$links" ] && [ -f "$links" ]; then
    while read -r name target; do
      [ -n "$name" ] && ln -s "$target" "$dir/$name"
    done <"$links"
  fi
}

# run_one BUILD PROG DIR STDIN STDOUT_TO ARGS...: runs PROG of BUILD in DIR
# (argv[0] is PROG) and records its output, status and links in DIR.meta.
run_one() {
  local bin=$1 prog=$2 dir=$3 in=$4 to=$5
  shift 5
  local out=$dir.meta/stdout
  [ -n "$to" ] && out=$to
  (cd "$dir" && PATH="$bin:$PATH" timeout "$limit" "$prog" "$@" \
    <"${in:-/dev/null}" >"$out" 2>"$dir.meta/stderr")
  echo $? >"$dir.meta/status"
  [ -n "$to" ] && : >"$dir.meta/stdout"
  # Links are recorded as their targets and removed: one may lead to
  # /dev/full, which must not be read.
  (cd "$dir" && find . -type l -printf '%p -> %l\n' | sort) >"$dir.meta/links"
  find "$dir" -type l -delete
  # Dump memory lines hold addresses.
  local f
  while IFS= read -r -d '' f; do
    sed -i -E 's#^( ?)[0-7]{6}/.*#\1[memory]#' "$f"
  done < <(find "$dir" "$dir.meta" -type f -print0)
}

# same_full: the new run ended with 255 and printed one line naming the file
# it could not write: the reference's messages exactly, or those of a
# reference that did not name it plus that line.
same_full() {
  local r=$work/run/ref n=$work/run/new
  [ "$(cat "$n.meta/status")" = 255 ] || return 1
  [ "$(grep -c "CAN'T WRITE .* FILE " "$n.meta/stderr")" = 1 ] || return 1
  cmp -s "$r.meta/stderr" "$n.meta/stderr" ||
    cmp -s "$r.meta/stderr" <(grep -v "CAN'T WRITE .* FILE " "$n.meta/stderr") || return 1
  cmp -s "$r.meta/stdout" "$n.meta/stdout" || return 1
  diff -r -q "$r" "$n" >/dev/null
}

# check LABEL PROG SRC_IN LINKS STDIN STDOUT_TO MODE ARGS...: one program of
# both builds on the same input; MODE "full" for the /dev/full runs.
check() {
  local label=$1 prog=$2 src=$3 links=$4 in=$5 to=$6 mode=$7 same
  shift 7
  prepare "$work/run/ref" "$src" "$links"
  run_one "$ref" "$prog" "$work/run/ref" "$in" "$to" "$@"
  prepare "$work/run/new" "$src" "$links"
  run_one "$new" "$prog" "$work/run/new" "$in" "$to" "$@"
  runs=$((runs + 1))
  if [ "$(cat "$work/run/ref.meta/status")" = 124 ] &&
     [ "$(cat "$work/run/new.meta/status")" = 124 ]; then
    echo "note: both builds stopped after $limit s: $prog $label"
    return
  fi
  if [ "$mode" = full ]; then
    same_full && same=1 || same=0
  else
    diff -r -q "$work/run/ref" "$work/run/new" >/dev/null &&
      diff -r -q "$work/run/ref.meta" "$work/run/new.meta" >/dev/null &&
      same=1 || same=0
  fi
  if [ "$same" = 0 ]; then
    diffs=$((diffs + 1))
    echo "DIFFERS: $prog $label"
    if [ "${KEEP:-0}" = 1 ]; then
      cp -r "$work/run/ref" "$work/ref.$diffs"
      cp -r "$work/run/ref.meta" "$work/ref.$diffs.meta"
      cp -r "$work/run/new" "$work/new.$diffs"
      cp -r "$work/run/new.meta" "$work/new.$diffs.meta"
    fi
  fi
}

# both LABEL SRC_IN ARGS...: VQ and VQ0 on a directory of files.
both() {
  local label=$1 src=$2 prog
  shift 2
  for prog in VQ VQ0; do check "$label" "$prog" "$src" "" "" "" same "$@"; done
}

# The end-to-end cases, with their own command lines.
for case in "$top"/tests/macro/data/*/; do
  case=${case%/}
  [ -f "$case/cmd" ] || continue
  mapfile -d '' words < <(python3 -c '
import shlex, sys
words = shlex.split(open(sys.argv[1], encoding="latin-1").read().strip("\n"))
sys.stdout.write("\0".join(words) + "\0")' "$case/cmd")
  first=${words[0]}
  args=("${words[@]:1}")
  case $first in
    @macro) progs=(VQ VQ0) ;;
    *) progs=("$first") ;;
  esac
  in=
  [ -f "$case/stdin" ] && in=$case/stdin
  to=
  [ -f "$case/stdout-to" ] && to=$(head -n 1 "$case/stdout-to")
  for prog in "${progs[@]}"; do
    check "case $(basename "$case")" "$prog" "$case/in" "$case/links" "$in" "$to" same "${args[@]}"
  done
done

# The shipped example.
mkdir -p "$work/texts/example"
cp "$top/examples/report.vq" "$top/VQ.MSG" "$work/texts/example/"
both "examples/report.vq" "$work/texts/example" report.vq
both "examples/report.vq -M0,0,0" "$work/texts/example" report.vq -M0,0,0 -Eerr.txt

# Generated texts.
if [ "${QUICK:-0}" = 1 ]; then sizes=(20k 200k); else sizes=(50k 500k 3M); fi
gen="python3 $top/bench/gen.py"
for size in "${sizes[@]}"; do
  dir=$work/texts/gen$size
  mkdir -p "$dir"
  cp "$top/VQ.MSG" "$dir/"
  $gen plain "$dir/plain.vq" "$size"
  $gen macro "$dir/macro.vq" "$dir/macro.m4" "$size"
  $gen skips "$dir/skips.vq" "$size"
  rm -f "$dir/macro.m4"
  for text in plain macro skips; do
    both "gen $text $size" "$dir" "$text.vq"
    both "gen $text $size -B300" "$dir" "$text.vq" -B300
    both "gen $text $size -M0,2,99" "$dir" "$text.vq" -M0,2,99 -Eerr.txt
  done
done
# All three as one file list, with a command file that names them again.
dir=$work/texts/gen${sizes[0]}
printf 'plain.vq,macro.vq\nskips.vq\n' >"$work/texts/commands"
for prog in VQ VQ0; do
  check "gen file list" "$prog" "$dir" "" "" "" same plain.vq,macro.vq,skips.vq -B512
  check "gen command file" "$prog" "$dir" "" "$work/texts/commands" "" same -B2000
done

# The seed inputs of the fuzz targets: three bytes of options, then the
# text (as the harness of the VQ texts reads them).
# text_options FILE: prints the options chosen by the first three bytes.
text_options() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
sizes = [0, 1, 7, 16, 33, 64, 100, 128, 200, 256, 512, 1024, 2048, 4000, 32767, 40000]
if len(data) >= 3:
    print("-B%d" % sizes[data[0] & 15])
    print("-M%d,%d,%d" % (data[1] % 21 - 1, (data[1] // 21) % 21 - 1, data[2] % 21 - 1))
PY
}

# texts_of DIR: checks every input of a VQ-text corpus with both levels.
texts_of() {
  local input options
  for input in "$1"/*; do
    [ -f "$input" ] || continue
    mapfile -t options < <(text_options "$input")
    [ ${#options[@]} = 2 ] || continue
    rm -rf "$work/texts/seed"
    mkdir -p "$work/texts/seed"
    tail -c +4 "$input" >"$work/texts/seed/text"
    both "text $(basename "$input") ${options[*]}" "$work/texts/seed" \
      "${options[@]}" -TNONE.MSG text
  done
}

# messages_of DIR: every input of a message-file corpus as the message file.
messages_of() {
  local input
  for input in "$1"/*; do
    [ -f "$input" ] || continue
    rm -rf "$work/texts/msg"
    mkdir -p "$work/texts/msg"
    cp "$input" "$work/texts/msg/m.msg"
    printf '%s' '.MCNOTE.hello.MCEND..MCALT.x.MCEQU..MCEND..MCDEF.A(#X).MCEQU.#X.MCEQU.(.MCEQU.,.MCEQU.).MCEND.A(1,2' \
      >"$work/texts/msg/text"
    both "message file $(basename "$input")" "$work/texts/msg" -M0,0,3 -Tm.msg text
  done
}

# commands_of DIR: every input of a command-file corpus as standard input,
# with '>' and '/' read as '_' as the fuzz harness does.
commands_of() {
  local input prog
  for input in "$1"/*; do
    [ -f "$input" ] || continue
    tr '>/' '__' <"$input" >"$work/texts/commands.in"
    for prog in VQ VQ0; do
      check "command file $(basename "$input")" "$prog" "" "" \
        "$work/texts/commands.in" "" same -B200 -TNONE.MSG
    done
  done
}

for target in vq_text_fuzz vq_messages_fuzz vq_commands_fuzz; do
  mkdir -p "$work/seeds/$target"
  python3 "$top/fuzz/seeds.py" "$target" "$top" "$work/seeds/$target"
done
texts_of "$work/seeds/vq_text_fuzz"
messages_of "$work/seeds/vq_messages_fuzz"
commands_of "$work/seeds/vq_commands_fuzz"

if [ -z "$corpus" ]; then
  echo "same_output_vq: no FUZZ_CORPUS given and no fuzz/corpus, fuzz corpora skipped"
else
  for target in vq_text_fuzz vq0_text_fuzz; do
    [ -d "$corpus/$target" ] && texts_of "$corpus/$target"
  done
  [ -d "$corpus/vq_messages_fuzz" ] && messages_of "$corpus/vq_messages_fuzz"
  [ -d "$corpus/vq_commands_fuzz" ] && commands_of "$corpus/vq_commands_fuzz"
fi

# A failing output or error file: the same messages, one more naming the
# file, and 255.
dir=$work/texts/gen${sizes[0]}
for text in plain macro skips; do
  check "gen $text >/dev/full" VQ "$dir" "" "" /dev/full full "$text.vq"
  check "gen $text >/dev/full" VQ0 "$dir" "" "" /dev/full full "$text.vq"
  check "gen $text -O/dev/full" VQ "$dir" "" "" "" full "$text.vq" -O/dev/full
done
for prog in VQ VQ0; do
  check "report.vq -E/dev/full -M0,0,0" "$prog" "$work/texts/example" "" "" "" full \
    report.vq -M0,0,0 -E/dev/full
done

echo "same_output_vq: $runs comparisons, $diffs differing"
[ "$diffs" = 0 ]
