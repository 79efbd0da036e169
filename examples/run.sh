#!/bin/sh
# Runs the programs on the shipped examples.
#
#   sh examples/run.sh PROGRAM_DIR [OUTPUT_DIR]
#
# PROGRAM_DIR holds quorvel and VQ (the build directory, or the bin
# directory of an installation).  Every ChiWriter example (*.CHI) is
# converted with the QUORVEL.CNV found next to this folder, the VQ example
# report.vq is expanded, and, when pdflatex is installed, every result is
# typeset into a PDF (the converted ones with the package quorvel, found in
# the source tree's tex/ folder or the installed TeX tree).  The results go
# to OUTPUT_DIR (default: out/ in this folder).  It prints what it made and
# any problem; the programs' own output lies in OUTPUT_DIR.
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
# quorvel.sty: in the source tree, or where make install puts it.
styles=$here/../tex:$here/../../texmf/tex/latex/quorvel

# VQ looks for VQ.MSG next to itself; in the source tree it lies at the top.
msg=
if [ -f "$here/../VQ.MSG" ]; then
  msg=-T$here/../VQ.MSG
fi

status=0
made=
for chi in "$here"/*.CHI; do
  name=$(basename "$chi" .CHI)
  if "$bin/quorvel" "$chi" "$out/$name.TEX" "-C$cnv" > "$out/$name.msg" 2>/dev/null
  then
    made="$made $name.TEX"
  else
    echo "quorvel failed on $name.CHI" >&2
    status=1
  fi
  # Messages about the directive file or the document are worth showing.
  if [ -s "$out/$name.msg" ]; then
    echo "quorvel on $name.CHI says:"
    cat "$out/$name.msg"
  fi
  rm -f "$out/$name.msg"
done

# shellcheck disable=SC2086
if (cd "$here" && "$bin/VQ" $msg "-E$out/report.err" report.vq \
      > "$out/report.tex"); then
  made="$made report.tex"
else
  echo "VQ reported problems on report.vq (see $out/report.err)" >&2
  status=1
fi
echo "Converted:$made"

if command -v pdflatex > /dev/null 2>&1; then
  pdfs=
  for chi in "$here"/*.CHI; do
    name=$(basename "$chi" .CHI)
    if (cd "$out" && TEXINPUTS=".:$here:$styles:${TEXINPUTS:-}" \
          pdflatex -interaction=nonstopmode -halt-on-error -jobname="$name" \
          "\\def\\qvbody{$name.TEX}\\input{wrapper.tex}" > "$name.out" 2>&1)
    then
      pdfs="$pdfs $name.pdf"
    else
      echo "pdflatex failed on $name.TEX (see $out/$name.log)" >&2
      status=1
    fi
  done
  if (cd "$out" && pdflatex -interaction=nonstopmode -halt-on-error \
        report.tex > report.out 2>&1); then
    pdfs="$pdfs report.pdf"
  else
    echo "pdflatex failed on report.tex (see $out/report.log)" >&2
    status=1
  fi
  echo "Typeset:$pdfs"
else
  echo "pdflatex is not installed: no PDF files made"
fi
echo "Everything is in $out/"
exit $status
