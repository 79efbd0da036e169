#!/usr/bin/env python3
"""Writes the ALL-CAPS names that the naming check allows into .clang-tidy.

  tools/tidy_allcaps.py LIST [CONFIG]      (default CONFIG: .clang-tidy)

LIST holds one name a line (the first word of the line; blank lines and
lines starting with # are skipped).  Every name must be ALL-CAPS.  The
IgnoredRegexp lines at the end of CONFIG, after the marker comment, are
replaced by one regexp matching exactly those names, for every kind of name
that they may be (functions, members, variables, enumerators, ...).
"""
import os
import re
import sys

MARKER = "  # ALL-CAPS names allowed (written by tools/tidy_allcaps.py).\n"
KINDS = ("Function", "Method", "Member", "PrivateMember", "Variable", "Parameter",
         "EnumConstant", "ConstexprVariable", "GlobalConstant", "StaticConstant",
         "ClassConstant")
NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    config = sys.argv[2] if len(sys.argv) > 2 else os.path.join(top, ".clang-tidy")
    names = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if not NAME.match(words[0]):
                sys.exit(f"tidy_allcaps: {words[0]!r} is not an ALL-CAPS name")
            names.append(words[0])
    names = sorted(set(names))
    regexp = "^(" + "|".join(names) + ")$" if names else "^$"
    with open(config, encoding="utf-8") as f:
        text = f.read()
    if MARKER in text:
        text = text[:text.index(MARKER)]
    text += MARKER + "".join(
        f"  - {{ key: readability-identifier-naming.{kind}IgnoredRegexp, value: '{regexp}' }}\n"
        for kind in KINDS)
    with open(config, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"tidy_allcaps: {len(names)} names written to {config}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
