#!/bin/sh
# Runs the programs on the shipped examples.
#
#   sh examples/run.sh PROGRAM_DIR [OUTPUT_DIR]
#
# PROGRAM_DIR holds quorvel and VQ (the build directory, or the bin
# directory of an installation).  Every ChiWriter example (*.CHI) is
# converted with the QUORVEL.CNV found next to this folder, the VQ example
# report.vq is expanded, and, when pdflatex is installed, every result is
# typeset into a PDF.  The results go to OUTPUT_DIR (default: out/ in this
# folder).
set -e
if [ $# -lt 1 ]; then
  echo "usage: sh run.sh PROGRAM_DIR [OUTPUT_DIR]" >&2
  exit 1
fi
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/out}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cnv=$here/../QUORVEL.CNV

# VQ looks for VQ.MSG next to itself; in the source tree it lies at the top.
msg=
if [ -f "$here/../VQ.MSG" ]; then
  msg=-T$here/../VQ.MSG
fi

status=0
for chi in "$here"/*.CHI; do
  name=$(basename "$chi" .CHI)
  echo "quorvel: $name.CHI -> $out/$name.TEX"
  if ! "$bin/quorvel" "$chi" "$out/$name.TEX" "-C$cnv" 2>/dev/null; then
    echo "quorvel failed on $name.CHI" >&2
    status=1
  fi
done

echo "VQ: report.vq -> $out/report.tex (diagnostics in $out/report.err)"
# shellcheck disable=SC2086
if ! (cd "$here" && "$bin/VQ" $msg "-E$out/report.err" report.vq \
      > "$out/report.tex"); then
  echo "VQ reported problems on report.vq" >&2
  status=1
fi

if command -v pdflatex > /dev/null 2>&1; then
  for chi in "$here"/*.CHI; do
    name=$(basename "$chi" .CHI)
    echo "pdflatex: $name.TEX -> $out/$name.pdf"
    if ! (cd "$out" && TEXINPUTS=".:$here:" pdflatex -interaction=nonstopmode \
          -halt-on-error -jobname="$name" \
          "\\def\\qvbody{$name.TEX}\\input{wrapper.tex}" > "$name.out" 2>&1); then
      echo "pdflatex failed on $name.TEX (see $out/$name.log)" >&2
      status=1
    fi
  done
  echo "pdflatex: report.tex -> $out/report.pdf"
  if ! (cd "$out" && pdflatex -interaction=nonstopmode -halt-on-error \
        report.tex > report.out 2>&1); then
    echo "pdflatex failed on report.tex (see $out/report.log)" >&2
    status=1
  fi
else
  echo "pdflatex is not installed: no PDF files made"
fi
exit $status
