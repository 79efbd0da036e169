#!/usr/bin/env python3
"""Writes the benchmark workloads.  Every generator uses a fixed seed, so the
same command always writes the same bytes.

  gen.py plain OUT SIZE            text without keywords (VQ and m4 read it)
  gen.py macro OUT_VQ OUT_M4 SIZE  three two-argument SUM calls per line, for
                                   VQ and the same text for m4 -P
  gen.py skips OUT SIZE            literal and comment regions between text
  gen.py chi OUT SIZE DOC...       a ChiWriter document: the header of the
                                   first DOC, then the bodies of all DOCs
                                   repeated until SIZE bytes
  gen.py chimix OUT SIZE SEED DOC...
                                   a ChiWriter document for differential
                                   checks: the header of the first DOC, then
                                   line groups of all DOCs picked at random,
                                   some of their lines shuffled and some of
                                   their characters changed
SIZE takes a suffix k, M (powers of 1024 are not used: M is 10**6).
"""
import random
import sys

WORDS = ("the of and to in is that for it as was with be by on not he this are or "
         "his from at which but have an they you were her she there been one all "
         "would their we him when who will more no if out so said what up its about "
         "into than them can only other new some could time these two may then do "
         "first any my now such like our over man me even most made after also did "
         "many before must through back years where much your way well down should "
         "because each just those people how too little state good very make world "
         "still own see men work long get here between both life being under never "
         "day same another know while last might us great old year off come since "
         "against go came right used take three").split()


def size_of(text):
    scale = {"k": 10**3, "M": 10**6}
    if text[-1] in scale:
        return int(text[:-1]) * scale[text[-1]]
    return int(text)


def text_line(rng):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 14)))


def write_until(path, size, head, make_line):
    with open(path, "w", newline="\n") as f:
        f.write(head)
        written = len(head)
        while written < size:
            line = make_line() + "\n"
            f.write(line)
            written += len(line)


def plain(out, size):
    rng = random.Random(1)
    write_until(out, size_of(size), "", lambda: text_line(rng))


def macro(out_vq, out_m4, size):
    rng = random.Random(2)
    lines = []
    total = 0
    limit = size_of(size)
    while total < limit:
        parts = []
        for _ in range(3):
            parts.append(" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4))))
            parts.append("SUM(%s%d,%s%d)" % (rng.choice("abcxyz"), rng.randint(0, 99),
                                             rng.choice("pqrs"), rng.randint(0, 99)))
        line = " ".join(parts) + "\n"
        lines.append(line)
        total += len(line)
    body = "".join(lines)
    with open(out_vq, "w", newline="\n") as f:
        # The definition leaves no text, so the output starts with the body.
        f.write(".MCDEF.SUM(#A,#B).MCEQU.(#A+#B).MCEQU.(.MCEQU.,.MCEQU.).MCEND.")
        f.write(body)
    with open(out_m4, "w", newline="\n") as f:
        f.write("m4_define(`SUM',`($1+$2)')m4_dnl\n")
        f.write(body)


def skips(out, size):
    rng = random.Random(3)
    head = (".MCLIT.BEG=<<.MCEQU.NEWBEG=.MCEQU.END=>>.MCEQU.NEWEND=.MCEND."
            ".MCCOM.BEG=/*.MCEQU.NEWBEG=.MCEQU.END=*/.MCEQU.NEWEND=.MCEND."
            ".MCDEF.SUM(#A,#B).MCEQU.(#A+#B).MCEQU.(.MCEQU.,.MCEQU.).MCEND.\n")

    def line():
        kind = rng.randint(0, 3)
        words = text_line(rng)
        if kind == 0:
            return words + " <<SUM(1,2) kept " + text_line(rng) + ">> SUM(3,4)"
        if kind == 1:
            return words + " /* dropped SUM(5,6) " + text_line(rng) + " */ end"
        return words
    write_until(out, size_of(size), head, line)


def chi(out, size, docs):
    header, bodies = None, []
    for doc in docs:
        with open(doc, encoding="latin-1", newline="") as f:
            lines = f.read().replace("\r\n", "\n").split("\n")
        start = 0
        # The header: identification, font declarations, sections, skipped
        # lines; the body starts at the first other line that begins with a
        # backslash.
        in_section = False
        for i, l in enumerate(lines):
            if in_section:
                in_section = not l.startswith("\\=")
                continue
            if l.startswith("\\") and len(l) > 1 and l[1] in "FHNS":
                in_section = True
                continue
            if l.startswith("\\1cw") or l.startswith("\\U") or l.startswith("\\p"):
                continue
            if l.startswith("\\"):
                start = i
                break
        body = []
        for l in lines[start:]:
            if l.startswith("\\="):
                break
            body.append(l)
        if header is None:
            header = "\n".join(lines[:start]) + "\n"
        bodies.append("\n".join(body).rstrip("\n") + "\n")
    limit = size_of(size)
    with open(out, "w", newline="\n") as f:
        f.write(header)
        written = len(header)
        i = 0
        while written < limit:
            f.write(bodies[i % len(bodies)])
            written += len(bodies[i % len(bodies)])
            i += 1


# Characters that steer composition: blanks, escapes, font codes, operators,
# brackets, periods, commas, digits, letters and bytes above 127.
MIX_CHARS = " \\1234567890!\"#$%&'()*+,-./:;<=>?@[]^_{|}~AZaxyzGF\xb5\xe9\x15\t"


def body_lines(doc):
    with open(doc, encoding="latin-1", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    return lines


def chimix(out, size, seed, docs):
    rng = random.Random(int(seed))
    all_lines = [body_lines(d) for d in docs]
    # The header as chi() finds it: up to the first body line outside a
    # section.
    head, in_section = [], False
    for l in all_lines[0]:
        if not in_section and l.startswith("\\") and len(l) > 1 and \
                not l.startswith(("\\1cw", "\\U", "\\p")) and l[1] not in "FHNS":
            break
        if in_section:
            in_section = not l.startswith("\\=")
        elif l.startswith("\\") and len(l) > 1 and l[1] in "FHNS":
            in_section = True
        head.append(l)
    # Line groups: "\+" lines, a main line, "\-" lines.
    groups = []
    for lines in all_lines:
        group = []
        for l in lines:
            if l.startswith("\\-") or (l.startswith("\\+") and group and group[-1].startswith("\\+")):
                group.append(l)
                continue
            if group and not (group[-1].startswith("\\+")):
                groups.append(group)
                group = []
            group.append(l)
        if group:
            groups.append(group)
    groups = [g for g in groups if not g[0].startswith("\\=")] or [["x"]]

    def mutate(line):
        chars = list(line)
        for _ in range(rng.randint(1, 4)):
            pos = rng.randint(0, len(chars))
            op = rng.random()
            if op < 0.5:
                chars.insert(pos, rng.choice(MIX_CHARS))
            elif chars and pos < len(chars):
                if op < 0.8:
                    chars[pos] = rng.choice(MIX_CHARS)
                else:
                    del chars[pos]
        return "".join(chars)

    limit = size_of(size)
    with open(out, "w", encoding="latin-1", newline="\n") as f:
        text = "\n".join(head) + "\n"
        f.write(text)
        written = len(text)
        while written < limit:
            group = list(rng.choice(groups))
            roll = rng.random()
            if roll < 0.15:
                rng.shuffle(group)
            if roll < 0.35:
                group = [mutate(l) if rng.random() < 0.5 else l for l in group]
            if rng.random() < 0.02:
                group.append("\\=" if rng.random() < 0.1 else "\\+")
            text = "\n".join(group) + "\n"
            f.write(text)
            written += len(text)


def main(argv):
    kind = argv[1]
    if kind == "plain":
        plain(argv[2], argv[3])
    elif kind == "macro":
        macro(argv[2], argv[3], argv[4])
    elif kind == "skips":
        skips(argv[2], argv[3])
    elif kind == "chi":
        chi(argv[2], argv[3], argv[4:])
    elif kind == "chimix":
        chimix(argv[2], argv[3], argv[4], argv[5:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
