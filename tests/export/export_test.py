#!/usr/bin/env python3
"""Exports ChiWriter documents through pandoc and reads every result back.

Each document (the examples, the documents in tests/export/data and the
accented words of the real-TeX test) is made into .docx, .odt, .html, .md
and .epub by chiconv, which converts with EXPORT.CNV and runs pandoc.  The
formulas are counted in the converter's own output, the text words in the
ChiWriter source; each result must hold exactly that many equations and
every one of those words, and no character of the LaTeX source may show as
text.  The bold paragraphs that fit on one line are headings of each
format (HEADINGS below), the same ones that quorvel.sty makes headings of
in the PDF when pdflatex is installed; other bold text stays bold text.
When LibreOffice is installed it opens each DOCX and must print every
word; when Chromium is installed it opens each HTML page and must draw every
formula as MathML.

Exits 77 (skipped) when pandoc is not installed.
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

SKIP = 77
FORMATS = ("docx", "odt", "html", "md", "epub")
TEXT_FONTS = {"STANDARD", "ITALIC", "BOLD"}



def run(cmd, cwd, timeout=180, **kw):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=timeout,
                          **kw)


def nfc(text):
    return unicodedata.normalize("NFC", text)


# ---------------------------------------------------------------- the source

def source_text(chi, math_words):
    """The text that the text fonts of the document hold, with divided words
    joined again; its words of three or more letters; and those of them that
    are not only in the running head or the page foot, which a web page
    keeps only in its title block."""
    fonts = {}
    current = None
    words = []
    lines = []
    pending = ""          # the first part of a word divided at a line end
    margin_words = set()
    script_words = set()  # words written in a script, inside a formula
    in_header = True
    in_section = False    # inside a section of the header
    in_margin = False     # inside the running head or the page foot
    for raw in open(chi, "rb").read().split(b"\n"):
        line = raw.rstrip(b"\r").decode("cp437")
        if line.startswith("\\U"):
            fonts[line[2]] = line[3:].split()[0]
            continue
        if in_header and not in_section and line[:2] in (
                "\\H", "\\F", "\\N", "\\S"):
            in_section = True
            in_margin = line[:2] in ("\\H", "\\F")
            continue
        if line[:2] in ("\\=", "\\p") or line.startswith("\\1cw"):
            in_section = in_margin = False
            continue
        script = line[:2] in ("\\+", "\\-")
        if line[:2] in ("\\+", "\\-", "\\/"):
            line = line[2:]
        elif line.startswith("\\") and not in_section:
            in_header = False
        text = []
        i = 0
        divided = False
        while i < len(line):
            c = line[i]
            if c == "\\" and i + 1 < len(line):
                e = line[i + 1]
                i += 2
                if e in fonts or e in "1234567890!\"#$%&'()*":
                    current = fonts.get(e)
                    text.append("\x00")      # a font change ends no word
                elif e == "\\":
                    text.append("\\" if current in TEXT_FONTS else " ")
                elif e == "A":
                    divided = True
                    if text and text[-1] not in ("\x00",):
                        text.pop()           # the hyphen is dropped
                elif e == "F" or e == "]":
                    i += 1
                elif e == " ":
                    text.append(" ")
                continue
            text.append(c if current in TEXT_FONTS else " ")
            i += 1
        joined = "".join(text).replace("\x00", "")
        if pending:
            joined = pending + joined
            pending = ""
        if divided:
            m = re.search(r"(\w+)$", joined)
            if m:
                pending = m.group(1)
                joined = joined[:m.start()]
        lines.append(joined)
        for w in re.findall(r"[^\W\d_]{3,}", joined):
            if w not in math_words:
                words.append(w)
                if script:
                    script_words.add(w)
                if in_margin:
                    margin_words.add(w)
    text_words = sorted(set(words) - script_words)
    body = sorted(set(text_words) - margin_words)
    return ("\n".join(lines), Words(text_words, sorted(script_words)),
            Words(body, sorted(script_words)))


class Words:
    """Words of the text, which must stand outside the formulas, and words
    of scripts, which stand inside them."""

    def __init__(self, text, script):
        self.text = text
        self.script = script


def math_words(cnv):
    out = set()
    for raw in open(cnv, "rb").read().split(b"\n"):
        if raw.startswith(b"MW "):
            out.add(raw[3:].strip().decode("latin-1"))
    return out


def count_formulas(tex):
    """Top-level formulas of the joined LaTeX: \\( ... \\) and, outside a
    formula, \\ensuremath{...} (an accent over a letter of the text)."""
    count = 0
    depth = 0
    i = 0
    while i < len(tex):
        if tex.startswith("\\(", i):
            if depth == 0:
                count += 1
            depth += 1
            i += 2
        elif tex.startswith("\\)", i):
            depth -= 1
            i += 2
        elif tex.startswith("\\ensuremath{", i):
            if depth == 0:
                count += 1
            i += 12
        elif tex[i] == "\\":
            i += 2
        else:
            i += 1
    return count


# ---------------------------------------------------------------- the results

def problem(name, fmt, text):
    print(f"FAIL {name}.{fmt}: {text}")
    return False


def check_words(name, fmt, words, text, whole=None):
    """The text words in text (outside the formulas), the script words in
    whole (formulas included; text when not given)."""
    def norm(t):
        # NFKC: a formula writes italic text in mathematical italic letters
        return re.sub(r"\s+", " ", unicodedata.normalize("NFKC", t))
    text = norm(text)
    whole = text if whole is None else norm(whole)
    missing = [w for w in words.text if norm(w) not in text]
    missing += [w for w in words.script if norm(w) not in whole]
    if missing:
        return problem(name, fmt, "lacks the words " + ", ".join(missing[:10])
                       + (" ..." if len(missing) > 10 else ""))
    return True


def check_no_tex(name, fmt, text, source_chars):
    """No character that only the LaTeX source holds shows as text."""
    leaks = sorted(set(re.findall(r"[\\${}^_]", text)) - source_chars)
    if leaks:
        at = text.find(leaks[0])
        return problem(name, fmt, f"LaTeX shows as text: {leaks} near "
                       + repr(text[max(0, at - 40):at + 40]))
    return True


def xml_text(xml):
    """The text of XML or HTML: tags that end a block or a line become a
    blank, other tags nothing (a word may be split over several runs)."""
    xml = re.sub(r"</?(?:w:p|w:br|w:tab|text:p|text:h|text:line-break|p|br|h\d|"
                 r"li|div|header|title)\b[^>]*>", " ", xml)
    return html.unescape(re.sub(r"<[^>]*>", "", xml))


def strip_annotations(xml):
    """MathML without the TeX source that pandoc keeps beside it."""
    return re.sub(r"<annotation[\s>].*?</annotation>", " ", xml, flags=re.S)


def check_docx(name, path, formulas, words, source_chars):
    with zipfile.ZipFile(path) as z:
        doc = z.read("word/document.xml").decode("utf-8")
        if "word/footnotes.xml" in z.namelist():
            doc += z.read("word/footnotes.xml").decode("utf-8")
    ok = True
    equations = re.findall(r"<m:oMath(?:\s*/>|>.*?</m:oMath>)", doc, re.S)
    if len(equations) != formulas:
        ok = problem(name, "docx", f"{len(equations)} equations (m:oMath), "
                     f"the document has {formulas} formulas")
    empty = [e for e in equations if not re.search(r"<m:t[^>]*>[^<]", e)]
    if empty:
        ok = problem(name, "docx", f"{len(empty)} empty equations")
    text_only = re.sub(r"<m:oMath>.*?</m:oMath>", " ", doc, flags=re.S)
    runs = "".join(re.findall(r"<w:t(?:\s[^>]*)?>([^<]*)</w:t>", text_only))
    runs = html.unescape(runs)
    ok = check_no_tex(name, "docx", runs, source_chars) and ok
    return check_words(name, "docx", words, xml_text(text_only),
                       xml_text(doc)) and ok


def check_html(name, path, formulas, words, source_chars):
    page = open(path, encoding="utf-8").read()
    ok = True
    found = len(re.findall(r"<math[\s>]", page))
    if found != formulas:
        ok = problem(name, "html", f"{found} <math> elements, the document "
                     f"has {formulas} formulas")
    outside = re.sub(r"<math[\s>].*?</math>", " ", page, flags=re.S)
    outside = re.sub(r"<(style|script)[\s>].*?</\1>", " ", outside, flags=re.S)
    ok = check_no_tex(name, "html", xml_text(outside[outside.find("<body"):]),
                      source_chars) and ok
    body = strip_annotations(page[page.find("<body"):])
    remote = re.findall(r"""(?:src|href)\s*=\s*["']?(?:https?:)?//""", page)
    if remote:
        ok = problem(name, "html", "the page loads something from the network")
    return check_words(name, "html", words, xml_text(outside),
                       xml_text(body)) and ok


def check_odt(name, path, formulas, words, source_chars):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        content = z.read("content.xml").decode("utf-8")
        mimetype = z.read("mimetype").decode("ascii")
        objects = [z.read(n).decode("utf-8") for n in names
                   if re.fullmatch(r"[^/]+/content\.xml", n)]
        maths = sum(1 for o in objects if "<math" in o)
    ok = True
    if mimetype != "application/vnd.oasis.opendocument.text":
        ok = problem(name, "odt", f"mimetype {mimetype!r}")
    if maths != formulas:
        ok = problem(name, "odt", f"{maths} formula objects, the document "
                     f"has {formulas} formulas")
    ok = check_no_tex(name, "odt", xml_text(content), source_chars) and ok
    formulas_text = " ".join(strip_annotations(o) for o in objects)
    return check_words(name, "odt", words, xml_text(content),
                       xml_text(content + formulas_text)) and ok


def check_epub(name, path, formulas, words, source_chars):
    with zipfile.ZipFile(path) as z:
        mimetype = z.read("mimetype").decode("ascii")
        pages = [z.read(n).decode("utf-8") for n in sorted(z.namelist())
                 if n.endswith(".xhtml") and "nav" not in n]
    ok = True
    if mimetype != "application/epub+zip":
        ok = problem(name, "epub", f"mimetype {mimetype!r}")
    text = "\n".join(pages)
    found = len(re.findall(r"<math[\s>]", text))
    if found != formulas:
        ok = problem(name, "epub", f"{found} <math> elements, the document "
                     f"has {formulas} formulas")
    outside = re.sub(r"<math[\s>].*?</math>", " ", text, flags=re.S)
    outside = re.sub(r"<head>.*?</head>", " ", outside, flags=re.S)
    ok = check_no_tex(name, "epub", xml_text(outside), source_chars) and ok
    return check_words(name, "epub", words, xml_text(outside),
                       xml_text(strip_annotations(text))) and ok


def check_md(name, path, formulas, words, work):
    done = run(["pandoc", "-f", "markdown", "-t", "json", path], work)
    if done.returncode != 0:
        return problem(name, "md", "pandoc cannot read it back: "
                       + done.stderr.decode("utf-8", "replace"))
    found = []

    def walk(node):
        if isinstance(node, dict):
            if node.get("t") == "Math":
                found.append(node["c"][1])
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(json.loads(done.stdout))
    ok = True
    if len(found) != formulas:
        ok = problem(name, "md", f"read back to {len(found)} formulas, the "
                     f"document has {formulas}")
    text = open(path, encoding="utf-8").read()
    return check_words(name, "md", words, re.sub(r"\$[^$]*\$", " ", text),
                       text) and ok


CHECKS = {"docx": check_docx, "html": check_html, "odt": check_odt,
          "epub": check_epub}


# ---------------------------------------------------------------- headings

# For each document: the bold paragraphs that are headings (each fits on one
# line of the PDF), in order, and bold text that must stay bold text and
# not become a heading: a word inside a sentence, a line of the centred
# title block, a paragraph too long for one line, bold text before a
# formula.  A document not named here has no headings.
HEADINGS = {
    "formulas": (["Fractions and roots", "Sums and integrals",
                  "Scripts of scripts", "Greek letters and accents"],
                 ["Formulas"]),
    "paper": (["1. Introduction", "2. The heat equation",
               "3. The total heat"], ["Cooling of a Thin Rod"]),
    "letter": ([], ["deadline"]),
    "words": (["Müller aus Zürich"], ["Ça et là", "sign"]),
    "headings": (["Straße und Gärten am Fluß",
                  "The heat of a thin rod of copper, measured in the "
                  "winter of 1989 at"],
                 ["bold", "The heat of a thin rod of copper, measured in "
                  "the winter of 1990 now", "Bold before a formula"]),
}
HEADING_LEVEL = 2


def squeeze(text):
    return re.sub(r"\s+", " ", html.unescape(text)).strip()


def docx_headings(path):
    doc = zipfile.ZipFile(path).read("word/document.xml").decode("utf-8")
    heads, bold = [], []
    for para in re.findall(r"<w:p[ >].*?</w:p>", doc, re.S):
        style = re.search(r'<w:pStyle w:val="Heading(\d)"', para)
        runs = re.findall(r"<w:r>(.*?)</w:r>", para, re.S)
        if style:
            text = "".join(t for r in runs
                           for t in re.findall(r"<w:t[^>]*>([^<]*)", r))
            heads.append((int(style.group(1)), squeeze(text)))
            continue
        run = ""          # consecutive bold runs make one piece of text
        for r in runs + ["<w:t>"]:
            if "<w:b />" in r or "<w:b/>" in r:
                run += "".join(re.findall(r"<w:t[^>]*>([^<]*)", r))
            elif run:
                bold.append(squeeze(run))
                run = ""
    return heads, bold


def html_headings(pages):
    heads = [(int(level), squeeze(re.sub(r"<[^>]*>", "", text)))
             for level, text in re.findall(r"<h([2-6])[^>]*>(.*?)</h\1>",
                                           pages, re.S)]
    rest = re.sub(r"<h([1-6])[^>]*>.*?</h\1>", " ", pages, flags=re.S)
    bold = [squeeze(re.sub(r"<[^>]*>", "", t))
            for t in re.findall(r"<strong>(.*?)</strong>", rest, re.S)]
    return heads, bold


def odt_headings(path):
    content = zipfile.ZipFile(path).read("content.xml").decode("utf-8")
    heads = [(int(level), squeeze(re.sub(r"<[^>]*>", "", text)))
             for level, text in re.findall(
                 r'<text:h [^>]*text:outline-level="(\d)"[^>]*>(.*?)</text:h>',
                 content, re.S)]
    strong = set(re.findall(
        r'<style:style style:name="([^"]+)" style:family="text">\s*'
        r'<style:text-properties [^>]*fo:font-weight="bold"', content))
    rest = re.sub(r"<text:h [^>]*>.*?</text:h>", " ", content, flags=re.S)
    bold = [squeeze(re.sub(r"<[^>]*>", "", text))
            for style, text in re.findall(
                r'<text:span text:style-name="([^"]+)">(.*?)</text:span>',
                rest, re.S) if style in strong]
    return heads, bold


def md_headings(path, work):
    tree = json.loads(run(["pandoc", "-f", "markdown", "-t", "json", path],
                          work).stdout)

    def text(inlines):
        out = ""
        for el in inlines:
            if el["t"] == "Str":
                out += el["c"]
            elif el["t"] in ("Space", "SoftBreak", "LineBreak"):
                out += " "
            elif el["t"] in ("Emph", "Strong", "Span"):
                out += text(el["c"] if el["t"] != "Span" else el["c"][1])
        return out

    heads, bold = [], []

    def walk(node):
        if isinstance(node, dict):
            if node.get("t") == "Header":
                heads.append((node["c"][0], squeeze(text(node["c"][2]))))
                return
            if node.get("t") == "Strong":
                bold.append(squeeze(text(node["c"])))
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(tree["blocks"])
    return heads, bold


def check_headings(name, fmt, path, work):
    """The headings of the document are headings of the format, at one
    level, in order; nothing else is; the bold text stays bold text."""
    want, want_bold = HEADINGS.get(name, ([], []))
    if fmt == "docx":
        heads, bold = docx_headings(path)
    elif fmt == "odt":
        heads, bold = odt_headings(path)
    elif fmt == "md":
        heads, bold = md_headings(path, work)
    elif fmt == "html":
        heads, bold = html_headings(open(path, encoding="utf-8").read())
    else:
        with zipfile.ZipFile(path) as z:
            pages = "\n".join(
                z.read(n).decode("utf-8") for n in sorted(z.namelist())
                if n.endswith(".xhtml") and "nav" not in n)
        heads, bold = html_headings(pages)
    ok = True
    expected = [(HEADING_LEVEL, nfc(h)) for h in want]
    if [(level, nfc(h)) for level, h in heads] != expected:
        ok = problem(name, fmt, f"headings {heads}, expected {expected}")
    missing = [b for b in want_bold if nfc(b) not in map(nfc, bold)]
    if missing:
        ok = problem(name, fmt, f"not bold text: {missing} (bold: {bold})")
    return ok


# Typeset with QUORVEL.CNV and quorvel.sty, each heading marks itself.
MARK_HEADINGS = (r"\renewcommand\qvheading[1]"
                 r"{\par\noindent\mbox{HEADING[#1]}\par}")


def latex_headings(name, chiconv, quorvel, chi, source, work):
    """The PDF of the document has the same headings as the exports."""
    if shutil.which("pdflatex") is None or shutil.which("pdftotext") is None:
        return None
    folder = os.path.join(work, "tex-" + name)
    os.makedirs(folder, exist_ok=True)
    tex = os.path.join(folder, "doc.tex")
    done = run(["sh", chiconv, chi, "-o", tex], folder,
               env=dict(os.environ, QUORVEL=quorvel))
    if done.returncode != 0:
        return problem(name, "tex", done.stderr.decode("utf-8", "replace"))
    text = open(tex, encoding="utf-8").read().replace(
        "\\usepackage{quorvel}\n",
        "\\usepackage{quorvel}\n" + MARK_HEADINGS + "\n", 1)
    with open(tex, "w", encoding="utf-8") as f:
        f.write(text)
    env = dict(os.environ, TEXINPUTS=".:" + os.path.join(source, "tex") +
               ":" + os.environ.get("TEXINPUTS", ""))
    run(["pdflatex", "-interaction=nonstopmode", "doc.tex"], folder, env=env)
    pdf = os.path.join(folder, "doc.pdf")
    if not os.path.exists(pdf):
        return problem(name, "pdf", "pdflatex made no PDF")
    printed = run(["pdftotext", "-enc", "UTF-8", pdf, "-"], folder).stdout
    heads = [nfc(squeeze(h)) for h in re.findall(
        r"HEADING\[(.*?)\]", printed.decode("utf-8", "replace"), re.S)]
    want = [nfc(h) for h in HEADINGS.get(name, ([], []))[0]]
    if heads != want:
        return problem(name, "pdf", f"headings {heads}, expected {want}")
    return True


# ---------------------------------------------------------------- real clients

def libreoffice_words(name, docx, words, work):
    """LibreOffice prints the DOCX; the PDF must hold every word."""
    office = shutil.which("libreoffice") or shutil.which("soffice")
    if office is None or shutil.which("pdftotext") is None:
        return None
    outdir = os.path.join(work, "lo-" + name)
    os.makedirs(outdir, exist_ok=True)
    profile = "file://" + os.path.join(work, "lo-profile")
    done = run([office, "--headless", "-env:UserInstallation=" + profile,
                "--convert-to", "pdf", "--outdir", outdir, docx], work)
    pdf = os.path.join(outdir, os.path.basename(docx)[:-5] + ".pdf")
    if done.returncode != 0 or not os.path.exists(pdf):
        return problem(name, "docx", "LibreOffice cannot print it: "
                       + done.stderr.decode("utf-8", "replace")[-500:])
    text = run(["pdftotext", "-enc", "UTF-8", pdf, "-"], work).stdout
    # a formula's letters are laid out one by one: only the text words
    return check_words(name, "docx in LibreOffice", Words(words.text, []),
                       text.decode("utf-8", "replace"))


# Appended to a copy of each page: counts the <math> elements that the
# browser lays out as MathML, and the errors of the page.
PROBE = """<script>
window.qvErrors = 0;
window.addEventListener('error', function () { window.qvErrors++; });
window.addEventListener('load', function () {
  var m = document.getElementsByTagName('math'), drawn = 0;
  for (var i = 0; i < m.length; i++) {
    var r = m[i].getBoundingClientRect();
    if (getComputedStyle(m[i]).display.indexOf('math') >= 0 &&
        r.width > 0 && r.height > 0) drawn++;
  }
  document.body.setAttribute('data-qv-probe',
      'math ' + m.length + ' drawn ' + drawn + ' errors ' + window.qvErrors);
});
</script>
"""


def chromium_formulas(name, page, formulas, work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        return None
    probe = os.path.join(work, name + "-probe.html")
    text = open(page, encoding="utf-8").read()
    with open(probe, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>"))
    done = run([browser, "--headless", "--no-sandbox", "--disable-gpu",
                "--disable-background-networking", "--no-first-run",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + os.path.join(work, "chromium-profile"),
                "--virtual-time-budget=5000", "--dump-dom",
                "file://" + probe], work, timeout=120)
    m = re.search(r'data-qv-probe="math (\d+) drawn (\d+) errors (\d+)"',
                  done.stdout.decode("utf-8", "replace"))
    if m is None:
        return problem(name, "html in Chromium", "the page did not load: "
                       + done.stderr.decode("utf-8", "replace")[-500:])
    found, drawn, errors = map(int, m.groups())
    want = f"math {formulas} drawn {formulas} errors 0"
    got = f"math {found} drawn {drawn} errors {errors}"
    if got != want:
        return problem(name, "html in Chromium", f"{got}, expected {want}")
    return True


# ---------------------------------------------------------------- export

def formulas_of(raw):
    """The formulas of quorvel's own output with EXPORT.CNV, counted apart
    from chiconv: a font change inside a formula writes \\)\\(, and a
    formula of blanks is none."""
    joined = re.sub(r"\\\(\s*\\\)", "", raw.replace("\\)\\(", ""))
    return count_formulas(joined)


def export(chiconv, quorvel, chi, name, work):
    """Makes every format with chiconv; returns the number of formulas and
    the files made, or None when the conversion failed."""
    env = dict(os.environ, QUORVEL=quorvel)
    outputs = {}
    raw = None
    for fmt in FORMATS:
        out = os.path.join(work, name + "." + fmt)
        done = run(["sh", chiconv, chi, "-o", out, "-k"], work, env=env)
        if done.returncode != 0 or done.stderr or done.stdout:
            problem(name, fmt, f"chiconv status {done.returncode}: "
                    + (done.stdout + done.stderr).decode("utf-8", "replace"))
            continue
        outputs[fmt] = out
        raw = open(os.path.join(work, name + ".TEX"), encoding="utf-8").read()
    if raw is None:
        return None
    return formulas_of(raw), outputs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    if shutil.which("pandoc") is None:
        print("pandoc is not installed: test skipped")
        return SKIP
    source = os.path.abspath(args.source)
    quorvel = os.path.join(os.path.abspath(args.bindir), "quorvel")
    chiconv = os.path.join(source, "scripts", "chiconv")
    cnv = os.path.join(source, "EXPORT.CNV")
    here = os.path.dirname(os.path.abspath(__file__))
    docs = [os.path.join(source, "examples", n)
            for n in ("formulas.CHI", "letter.CHI", "paper.CHI")]
    docs += sorted(os.path.join(here, "data", n)
                   for n in os.listdir(os.path.join(here, "data"))
                   if n.endswith(".CHI"))
    # the accented words of the real-TeX test, each of them whole
    accents = os.path.join(source, "tests", "tex", "data", "accents.CHI")
    if os.path.exists(accents):
        docs.append(accents)
    names = math_words(cnv)
    ok = True
    office_seen = browser_seen = tex_seen = False
    with tempfile.TemporaryDirectory(prefix="qv-export-") as work:
        for chi in docs:
            name = os.path.basename(chi)[:-4]
            made = export(chiconv, quorvel, chi, name, work)
            if made is None:
                ok = False
                continue
            formulas, outputs = made
            if len(outputs) != len(FORMATS):
                ok = False
            text, words, body_words = source_text(chi, names)
            listed = chi[:-4] + ".words"
            if os.path.exists(listed):
                # the listed words stand whole too; a short one that is not
                # a text word of the list of names may stand in a formula
                extra = set(open(listed, encoding="utf-8").read().split())
                extra -= set(words.text)
                words = Words(words.text, sorted(set(words.script) | extra))
                body_words = Words(body_words.text,
                                   sorted(set(body_words.script) | extra))
            source_chars = set(text)
            for fmt, path in outputs.items():
                if fmt == "md":
                    ok = check_md(name, path, formulas, words, work) and ok
                else:
                    ok = CHECKS[fmt](name, path, formulas,
                                     body_words if fmt == "html" else words,
                                     source_chars) and ok
            for fmt, path in outputs.items():
                ok = check_headings(name, fmt, path, work) and ok
            seen = latex_headings(name, chiconv, quorvel, chi, source, work)
            tex_seen = tex_seen or seen is not None
            ok = seen is not False and ok
            if "docx" in outputs:
                seen = libreoffice_words(name, outputs["docx"], words, work)
                office_seen = office_seen or seen is not None
                ok = seen is not False and ok
            if "html" in outputs:
                seen = chromium_formulas(name, outputs["html"], formulas, work)
                browser_seen = browser_seen or seen is not None
                ok = seen is not False and ok
            print(f"{name}: {formulas} formulas, "
                  f"{len(words.text) + len(words.script)} words, "
                  f"{len(outputs)} formats")
    if not office_seen:
        print("LibreOffice is not installed: the DOCX files were not opened")
    if not tex_seen:
        print("pdflatex is not installed: the headings of the PDFs were not "
              "compared")
    if not browser_seen:
        print("Chromium is not installed: the HTML pages were not opened")
    print("all exports read back" if ok else "some exports failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
