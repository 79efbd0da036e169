#!/usr/bin/env python3
"""Writes the seed corpus of one fuzz target from the test fixtures and the
shipped examples.  Usage: seeds.py TARGET TOP OUTDIR"""
import glob
import os
import sys

target, top, out = sys.argv[1:4]


def files(*patterns):
    found = []
    for pattern in patterns:
        found += glob.glob(os.path.join(top, pattern), recursive=True)
    return sorted(p for p in found if os.path.isfile(p))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def put(i, data):
    with open(os.path.join(out, "seed%04d" % i), "wb") as f:
        f.write(data)


cnvs = files("QUORVEL.CNV", "tests/converter/data/**/*.CNV", "tests/converter/data/**/*.cnv")
chis = files("examples/*.CHI", "tests/converter/data/**/*.CHI", "tests/converter/data/**/*.chi")
vq_texts = files("examples/*.vq", "tests/macro/data/*/in/*")
if target == "directives_fuzz":
    seeds = [read(p) for p in cnvs]
elif target.startswith("conversion"):
    seeds = [read(c)[:20000] + b"\n\f\n" + read(d)[:20000]
             for c in cnvs[:12] for d in chis[:12]]
elif target.startswith("vq") and "text" in target:
    seeds = [bytes([11, 1 + 21 * 2, 14]) + read(p)[:20000] for p in vq_texts]
elif target == "vq_messages_fuzz":
    seeds = [read(p) for p in files("VQ.MSG", "tests/macro/**/*.MSG")]
elif target == "vq_commands_fuzz":
    seeds = [read(p) for p in files("tests/macro/data/*/stdin")]
else:
    sys.exit("unknown target " + target)
for i, data in enumerate(seeds or [b"\n"]):
    put(i, data)
