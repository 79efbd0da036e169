#!/usr/bin/env python3
"""Typesets every shipped example with real TeX.

Each ChiWriter example of examples/ is converted with the shipped
QUORVEL.CNV by every converter found in --bindir (quorvel, quorvel2); the
converter must print no message about the directive file or the document.
The result is typeset with pdflatex inside examples/wrapper.tex and must
compile without a TeX error; pdftotext must then find the document's own
words in the PDF.  The VQ example report.vq is expanded by every macro
processor found (VQ, VQ0) and its LaTeX output typeset the same way.

Exits 77 (skipped) when pdflatex or pdftotext is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

SKIP = 77

# Words that the PDF of each example must contain: text of the body, of the
# sections (title, running head, page foot, footnotes) and of formulas.
EXPECTED = {
    "paper": ["Cooling of a Thin Rod", "A. Student and B. Teacher",
              "Introduction", "heat equation", "temperature", "diffusivity",
              "Cooling of a thin rod", "Draft of March 1991",
              "copper rod", "depends on the material", "insulating",
              "sleeve"],
    "formulas": ["Formulas", "Fractions and roots", "quotient",
                 "never negative", "Sums and integrals", "first numbers",
                 "Double sums",
                 "Scripts of scripts", "curve", "Greek letters and accents",
                 "there is", "the mean"],
    "letter": ["Lindenweg 12", "Dear Mr. Weber,", "Notes on", "Heat Flow",
               "Genève", "café", "deadline", "corrections.",
               "With kind regards,", "Anna Keller"],
    "report": ["Price list", "Prepared on 3 May 1991.", "Pencil",
               "Notebook", "3.50 EUR", "7.20 EUR", "0.00 EUR",
               "Each row of the table is one call of @ROW"],
}


def run(cmd, cwd, env=None):
    return subprocess.run(cmd, cwd=cwd, env=env, capture_output=True,
                          timeout=120)


def typeset(work, job, first_line):
    """Runs pdflatex; returns the PDF's text, or None after a failure."""
    env = dict(os.environ)
    env["TEXINPUTS"] = ".:" + env.get("TEXINPUTS", "")
    done = run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error",
                "-jobname=" + job, first_line], work, env)
    if done.returncode != 0:
        log = os.path.join(work, job + ".log")
        text = open(log, encoding="latin-1").read() if os.path.exists(log) else ""
        errors = [l for l in text.splitlines() if l.startswith("!")]
        print(f"FAIL {job}: pdflatex status {done.returncode}: "
              + "; ".join(errors[:3]))
        for line in text.splitlines()[-15:]:
            print("   ", line)
        return None
    out = run(["pdftotext", "-enc", "UTF-8", job + ".pdf", "-"], work)
    text = unicodedata.normalize("NFC", out.stdout.decode("utf-8", "replace"))
    return re.sub(r"\s+", " ", text)


def check_words(job, words, text):
    missing = [w for w in words if w not in text]
    for w in missing:
        print(f"FAIL {job}: the PDF lacks {w!r}")
    return not missing


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    for tool in ("pdflatex", "pdftotext"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: test skipped")
            return SKIP
    args.source = os.path.abspath(args.source)
    args.bindir = os.path.abspath(args.bindir)
    examples = os.path.join(args.source, "examples")
    cnv = os.path.join(args.source, "QUORVEL.CNV")
    ok = True
    with tempfile.TemporaryDirectory(prefix="qv-tex-") as work:
        shutil.copy(os.path.join(examples, "wrapper.tex"), work)
        for conv in ("quorvel", "quorvel2"):
            prog = os.path.join(args.bindir, conv)
            if not os.path.exists(prog):
                continue
            for name in sorted(EXPECTED):
                chi = os.path.join(examples, name + ".CHI")
                if not os.path.exists(chi):
                    continue
                job = f"{name}-{conv}"
                done = run([prog, chi, job + ".TEX", "-C" + cnv], work)
                if done.returncode != 0 or done.stdout:
                    print(f"FAIL {job}: status {done.returncode}, messages:")
                    print(done.stdout.decode("latin-1"))
                    ok = False
                    continue
                text = typeset(work, job,
                               r"\def\qvbody{%s.TEX}\input{wrapper.tex}" % job)
                ok = text is not None and check_words(job, EXPECTED[name], text) and ok
        for proc in ("VQ", "VQ0"):
            prog = os.path.join(args.bindir, proc)
            if not os.path.exists(prog):
                continue
            job = f"report-{proc}"
            done = run([prog, "-T" + os.path.join(args.source, "VQ.MSG"),
                        os.path.join(examples, "report.vq")], work)
            if done.returncode != 0:
                print(f"FAIL {job}: status {done.returncode}")
                print(done.stderr.decode("latin-1"))
                ok = False
                continue
            with open(os.path.join(work, job + ".tex"), "wb") as f:
                f.write(done.stdout)
            text = typeset(work, job, job + ".tex")
            ok = text is not None and check_words(job, EXPECTED["report"], text) and ok
    print("all examples typeset" if ok else "some examples failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
