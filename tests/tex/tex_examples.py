#!/usr/bin/env python3
"""Typesets every shipped example with real TeX.

Each ChiWriter example of examples/ is converted with the shipped
QUORVEL.CNV by every converter found in --bindir (quorvel, quorvel2); the
converter must print no message about the directive file or the document.
The result is typeset with pdflatex inside examples/wrapper.tex (which
loads tex/quorvel.sty) and must compile without a TeX error, a LaTeX
warning or an overfull or underfull box; pdftotext must then find the
document's own words in the PDF, and the page layout shows headings and
right-set lines where the document has them.  The VQ example report.vq is
expanded by every macro processor found (VQ, VQ0) and its LaTeX output
typeset the same way.

tests/tex/data/edges.CHI holds a right-set date, a bold paragraph too long
to be a heading, and ends inside a formula.

The accent test converts tests/tex/data/accents.CHI, which holds every
letter of code page 437 at the start, inside and at the end of words:
every word must come back from the PDF whole, as the precomposed (NFC)
characters a person would type.

chiconv is run end to end: a PDF, a LaTeX document, the kept .TEX, and its
failures (a missing document, an unknown output type, a missing pdflatex,
a LaTeX error), never leaving a temporary file behind.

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
                 "is never", "negative.", "Sums and integrals", "first numbers",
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

# Lines of `pdftotext -layout` that each example must show: headings on a
# line of their own at the left margin, the sender's address at the right.
LAYOUT = {
    "paper": [r"^1\. Introduction$", r"^2\. The heat equation$",
              r"^ {10,}Cooling of a Thin Rod$"],
    "formulas": [r"^Fractions and roots$", r"^Greek letters and accents$"],
    "letter": [r"^ {40,}Lindenweg 12$", r"^ {40,}Freiburg, 3 May 1991$",
               r"^ {1,8}Dear Mr\. Weber,$"],
}

# tests/tex/data/edges.CHI: a right-set date, a bold paragraph too long to
# be a heading, and a document that ends inside a formula.
EDGES_WORDS = ["12 June 1991", "however it ends.", "x = y, then x. The last",
               "formula: α + b"]
EDGES_LAYOUT = [r"^ {40,}12 June 1991$", r"^ {2,}A bold paragraph that runs"]

# What a clean LaTeX log must not hold.
LOG_PROBLEMS = re.compile(r"Warning|Overfull|Underfull|Missing character")


def run(cmd, cwd, env=None, timeout=120):
    return subprocess.run(cmd, cwd=cwd, env=env, capture_output=True,
                          timeout=timeout)


def tex_env(source):
    env = dict(os.environ)
    env["TEXINPUTS"] = ".:" + os.path.join(source, "tex") + ":" + \
        env.get("TEXINPUTS", "")
    return env


def pdf_text(work, pdf, *options):
    out = run(["pdftotext", "-enc", "UTF-8", *options, pdf, "-"], work)
    return out.stdout.decode("utf-8", "replace")


def typeset(work, job, first_line, source):
    """Runs pdflatex; returns the PDF's text, or None after a failure."""
    done = run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error",
                "-jobname=" + job, first_line], work, tex_env(source))
    log = os.path.join(work, job + ".log")
    text = open(log, encoding="latin-1").read() if os.path.exists(log) else ""
    if done.returncode != 0:
        errors = [l for l in text.splitlines() if l.startswith("!")]
        print(f"FAIL {job}: pdflatex status {done.returncode}: "
              + "; ".join(errors[:3]))
        for line in text.splitlines()[-15:]:
            print("   ", line)
        return None
    problems = [l for l in text.splitlines() if LOG_PROBLEMS.search(l)]
    for line in problems:
        print(f"FAIL {job}: the LaTeX log says: {line}")
    if problems:
        return None
    return pdf_text(work, job + ".pdf")


def check_words(job, words, text):
    text = re.sub(r"\s+", " ", unicodedata.normalize("NFC", text))
    missing = [w for w in words if w not in text]
    for w in missing:
        print(f"FAIL {job}: the PDF lacks {w!r}")
    return not missing


def check_layout(job, patterns, work):
    lines = [l.rstrip() for l in pdf_text(work, job + ".pdf", "-layout")
             .splitlines()]
    ok = True
    for pattern in patterns:
        if not any(re.search(pattern, l) for l in lines):
            print(f"FAIL {job}: no line of the page matches {pattern!r}")
            ok = False
    return ok


def check_accents(job, words, text):
    """Every word whole and precomposed, exactly as written."""
    ok = True
    odd = sorted({c for c in text
                  if unicodedata.combining(c) or c in "\u0131\u00a8\u00b4`"})
    if odd:
        print(f"FAIL {job}: the PDF holds loose accents or dotless i: {odd!r}")
        ok = False
    tokens = set(re.findall(r"[^\s,.:;?!]+", text))
    for w in words:
        if w not in tokens:
            print(f"FAIL {job}: the word {w!r} does not come back whole")
            ok = False
    return ok


def convert(prog, chi, job, cnv, work):
    done = run([prog, chi, job + ".TEX", "-C" + cnv], work)
    if done.returncode != 0 or done.stdout:
        print(f"FAIL {job}: status {done.returncode}, messages:")
        print(done.stdout.decode("latin-1"))
        return False
    return True


def check_chiconv(source, bindir):
    """chiconv end to end, in a folder of its own with its own TMPDIR."""
    chiconv = os.path.join(source, "scripts", "chiconv")
    letter = os.path.join(source, "examples", "letter.CHI")
    ok = True

    def fail(what, done=None):
        nonlocal ok
        ok = False
        print(f"FAIL chiconv: {what}")
        if done is not None:
            print(f"    status {done.returncode}")
            print("    stdout:", done.stdout.decode("latin-1"))
            print("    stderr:", done.stderr.decode("latin-1"))

    with tempfile.TemporaryDirectory(prefix="qv-chiconv-") as top:
        work = os.path.join(top, "work")
        temp = os.path.join(top, "tmp")
        os.mkdir(work)
        os.mkdir(temp)
        env = tex_env(source)
        env.update(TMPDIR=temp, QUORVEL=os.path.join(bindir, "quorvel"))

        def chiconv_run(*args, environ=env):
            return run(["sh", chiconv, *args], work, environ, timeout=240)

        # The default: DOC.pdf in the current directory, nothing else.
        done = chiconv_run(letter)
        if done.returncode != 0 or done.stdout or done.stderr:
            fail("chiconv letter.CHI does not end quietly with 0", done)
        elif sorted(os.listdir(work)) != ["letter.pdf"]:
            fail(f"chiconv letter.CHI leaves {sorted(os.listdir(work))}")
        elif not check_words("chiconv", ["Anna Keller", "Genève"],
                             pdf_text(work, "letter.pdf")):
            ok = False
        # A name without .CHI, -o with a LaTeX document, -k.
        done = chiconv_run(letter[:-4], "-o", "out.tex", "-k")
        if done.returncode != 0:
            fail("chiconv letter -o out.tex -k fails", done)
        else:
            tex = open(os.path.join(work, "out.tex"), "rb").read()
            body = open(os.path.join(work, "letter.TEX"), "rb").read()
            if not (tex.startswith(b"%") and b"\\usepackage{quorvel}" in tex
                    and body in tex and tex.endswith(b"\\end{document}\n")):
                fail("out.tex is not a LaTeX document around letter.TEX")
        # Failures: status, message, and no output.
        cases = [
            (["nothere.CHI"], 2, "cannot find the document nothere.CHI"),
            ([letter, "-o", "letter.odd"], 1, "cannot tell what to make"),
            ([letter, "-Cnothere.CNV"], 2, "cannot find the directive file"),
            ([], 1, "USAGE: chiconv"),
        ]
        for args, status, message in cases:
            done = chiconv_run(*args)
            if done.returncode != status or \
                    message not in done.stderr.decode("latin-1"):
                fail(f"chiconv {' '.join(args)} should end with {status} "
                     f"and say {message!r}", done)
        # No pdflatex on the PATH (only the tools the script needs):
        # status 3 and a clear message.
        tools = os.path.join(top, "tools")
        os.mkdir(tools)
        for tool in ("sh", "basename", "dirname", "mktemp", "rm", "cp",
                     "grep", "cat", "head"):
            os.symlink(shutil.which(tool), os.path.join(tools, tool))
        nopath = dict(env, PATH=tools)
        done = run(["sh", chiconv, letter, "-o", "x.pdf"], work, nopath)
        if done.returncode != 3 or b"pdflatex is not installed" not in \
                done.stderr:
            fail("a missing pdflatex is not reported with status 3", done)
        # A LaTeX error: the log's error lines, status 2, no PDF.
        bad = os.path.join(work, "bad.CNV")
        with open(bad, "w") as f:
            f.write("FO 1 STANDARD\nFT 1 \\undefinedcommand | t\n")
        done = chiconv_run(letter, "-C" + bad, "-o", "bad.pdf")
        if done.returncode != 2 or b"Undefined control sequence" not in \
                done.stderr or os.path.exists(os.path.join(work, "bad.pdf")):
            fail("a LaTeX error is not shown with status 2", done)
        if os.listdir(temp):
            fail(f"temporary files left behind: {os.listdir(temp)}")
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    for tool in ("pdflatex", "pdftotext"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: test skipped")
            return SKIP
    source = os.path.abspath(args.source)
    bindir = os.path.abspath(args.bindir)
    examples = os.path.join(source, "examples")
    cnv = os.path.join(source, "QUORVEL.CNV")
    accents = os.path.join(source, "tests", "tex", "data", "accents.CHI")
    accent_words = open(os.path.join(source, "tests", "tex", "data",
                                     "accents.words"),
                        encoding="utf-8").read().split()
    ok = True
    with tempfile.TemporaryDirectory(prefix="qv-tex-") as work:
        shutil.copy(os.path.join(examples, "wrapper.tex"), work)
        for conv in ("quorvel", "quorvel2"):
            prog = os.path.join(bindir, conv)
            if not os.path.exists(prog):
                continue
            for name in sorted(EXPECTED):
                chi = os.path.join(examples, name + ".CHI")
                if not os.path.exists(chi):
                    continue
                job = f"{name}-{conv}"
                if not convert(prog, chi, job, cnv, work):
                    ok = False
                    continue
                text = typeset(work, job,
                               r"\def\qvbody{%s.TEX}\input{wrapper.tex}" % job,
                               source)
                ok = text is not None and \
                    check_words(job, EXPECTED[name], text) and \
                    check_layout(job, LAYOUT.get(name, []), work) and ok
            job = f"edges-{conv}"
            if convert(prog, os.path.join(source, "tests", "tex", "data",
                                          "edges.CHI"), job, cnv, work):
                text = typeset(work, job, r"\def\qvbody{%s.TEX}\input{wrapper.tex}"
                               % job, source)
                ok = text is not None and \
                    check_words(job, EDGES_WORDS, text) and \
                    check_layout(job, EDGES_LAYOUT, work) and ok
            else:
                ok = False
            job = f"accents-{conv}"
            if not convert(prog, accents, job, cnv, work):
                ok = False
                continue
            text = typeset(work, job,
                           r"\def\qvbody{%s.TEX}\input{wrapper.tex}" % job,
                           source)
            ok = text is not None and check_accents(job, accent_words, text) \
                and ok
        for proc in ("VQ", "VQ0"):
            prog = os.path.join(bindir, proc)
            if not os.path.exists(prog):
                continue
            job = f"report-{proc}"
            done = run([prog, "-T" + os.path.join(source, "VQ.MSG"),
                        os.path.join(examples, "report.vq")], work)
            if done.returncode != 0:
                print(f"FAIL {job}: status {done.returncode}")
                print(done.stderr.decode("latin-1"))
                ok = False
                continue
            with open(os.path.join(work, job + ".tex"), "wb") as f:
                f.write(done.stdout)
            text = typeset(work, job, job + ".tex", source)
            ok = text is not None and \
                check_words(job, EXPECTED["report"], text) and ok
    if os.path.exists(os.path.join(bindir, "quorvel")):
        ok = check_chiconv(source, bindir) and ok
    print("all examples typeset" if ok else "some examples failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
