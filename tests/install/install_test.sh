#!/bin/sh
# Installs the build into a temporary prefix and runs the installed programs
# there: the converter with the installed QUORVEL.CNV on an installed
# example, VQ, which must find the installed VQ.MSG beside itself, and
# chiconv to a PDF and (through pandoc) to a web page and a Word document.
#
#   sh install_test.sh BUILD_DIR [CMAKE]
set -u
build=$1
cmake=${2:-cmake}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/qv-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT INT TERM
fail=0
check() {  # check DESCRIPTION COMMAND...: the command must succeed
  what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    fail=1
  fi
}

if ! "$cmake" --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1; then
  cat "$prefix.log"
  rm -f "$prefix.log"
  echo "FAIL: cmake --install"
  exit 1
fi
rm -f "$prefix.log"

for f in bin/quorvel bin/quorvel2 bin/VQ bin/VQ0 bin/VQ.MSG \
         share/quorvel/QUORVEL.CNV share/quorvel/EXPORT.CNV \
         share/quorvel/chiconv-headings.lua share/quorvel/examples/paper.CHI \
         share/quorvel/examples/formulas.CHI share/quorvel/examples/letter.CHI \
         share/quorvel/examples/report.vq share/quorvel/examples/wrapper.tex \
         share/quorvel/examples/run.sh \
         share/man/man1/quorvel.1 share/man/man1/VQ.1 share/man/man1/chiconv.1 \
         bin/chiconv share/texmf/tex/latex/quorvel/quorvel.sty \
         share/doc/quorvel/directive-file.md share/doc/quorvel/chiwriter-input.md \
         share/doc/quorvel/vq-language.md; do
  check "installed $f" test -f "$prefix/$f"
done
check "no demo output installed" test ! -e "$prefix/share/quorvel/examples/out"

work=$prefix/work
mkdir "$work"
cd "$work" || exit 1

# The converter: the installed example with the installed directive file.
"$prefix/bin/quorvel" "$prefix/share/quorvel/examples/letter.CHI" letter \
  "-C$prefix/share/quorvel/QUORVEL.CNV" > messages 2> banner
check "quorvel converts the installed letter" test $? -eq 0
check "quorvel prints no message" test ! -s messages
check "quorvel writes letter.TEX" grep -q "Keller" letter.TEX
check "quorvel prints its banner" grep -q "Version A3.14" banner

# VQ finds VQ.MSG beside itself (there is none in the working directory):
# the shipped file names the end of the input in its own words.
printf 'X.MCNOTE.open' > open.vq
"$prefix/bin/VQ" open.vq > out 2> err
check "VQ reports the unended call with exit value 13" test $? -eq 13
check "VQ reads the installed VQ.MSG" grep -q "AT END OF INPUT" err
check "VQ copies the text" grep -q "^X" out

# Started through PATH, by its bare name, it finds VQ.MSG beside itself too.
PATH="$prefix/bin:$PATH" VQ open.vq > out 2> err
check "VQ found through PATH reads the installed VQ.MSG" grep -q "AT END OF INPUT" err

"$prefix/bin/VQ" "$prefix/share/quorvel/examples/report.vq" > report.tex 2> err
check "VQ expands the installed example" test $? -eq 0
check "the example's rows are expanded" grep -q "Notebook & 2 & 3.50 EUR" report.tex

# chiconv, started from another directory, finds the installed quorvel,
# QUORVEL.CNV and quorvel.sty by itself and leaves only the PDF.
check "chiconv is executable" test -x "$prefix/bin/chiconv"
if command -v pdflatex > /dev/null 2>&1 && command -v pdftotext > /dev/null 2>&1
then
  mkdir "$work/pdf" "$work/tmp"
  (cd "$work/pdf" && env -u QUORVEL TMPDIR="$work/tmp" \
     "$prefix/bin/chiconv" "$prefix/share/quorvel/examples/letter.CHI") \
     > out 2> err
  check "chiconv makes a PDF of the installed letter" test $? -eq 0
  check "chiconv is quiet" test ! -s err
  check "chiconv leaves only letter.pdf" test "$(ls "$work/pdf")" = letter.pdf
  check "chiconv leaves no temporary file" test -z "$(ls "$work/tmp")"
  pdftotext "$work/pdf/letter.pdf" letter.txt
  check "the PDF reads back" grep -q "Anna Keller" letter.txt
else
  echo "pdflatex or pdftotext is not installed: chiconv not run"
fi

# Through pandoc: the installed chiconv finds EXPORT.CNV and its filter in
# the data directory; the page holds the formulas as MathML and the
# headings as headings, the Word document its equations and headings.
if command -v pandoc > /dev/null 2>&1; then
  mkdir -p "$work/export" "$work/tmp"
  (cd "$work/export" && env -u QUORVEL TMPDIR="$work/tmp" \
     "$prefix/bin/chiconv" "$prefix/share/quorvel/examples/formulas.CHI" \
       -o formulas.html &&
   env -u QUORVEL TMPDIR="$work/tmp" \
     "$prefix/bin/chiconv" "$prefix/share/quorvel/examples/formulas" \
       -o formulas.docx) > out 2> err
  check "chiconv exports the installed formulas to HTML and DOCX" test $? -eq 0
  check "chiconv exports quietly" test ! -s err
  check "chiconv leaves only the two exports" \
    test "$(ls "$work/export" | tr '\n' ' ')" = "formulas.docx formulas.html "
  check "chiconv leaves no temporary file" test -z "$(ls "$work/tmp")"
  page=$work/export/formulas.html
  formulas=$(grep -o '<math[ >]' "$page" | wc -l)
  check "the page has its formulas as MathML" test "$formulas" -gt 10
  check "the page has its headings as headings" \
    grep -q '<h2[^>]*>Fractions and roots</h2>' "$page"
  check "the title line stays out of the headings" \
    test "$(grep -c '<h[1-6][ >]' "$page")" -eq 4
  if command -v python3 > /dev/null 2>&1; then
    python3 - "$work/export/formulas.docx" > docx 2>&1 <<'PY'
import re, sys, zipfile
doc = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode("utf-8")
print("equations", len(re.findall(r"<m:oMath>", doc)))
print("headings", len(re.findall(r'<w:pStyle w:val="Heading2"', doc)))
PY
    check "the Word document has its equations and headings" \
      test "$(tr '\n' ' ' < docx)" = "equations $formulas headings 4 "
  fi
else
  echo "pandoc is not installed: chiconv's exports not run"
fi

exit $fail
