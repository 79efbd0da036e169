#!/usr/bin/env python3
"""Prints the folder-level include graph of src/ and fails on a cycle.

  tools/include_layers.py [SRC_DIR]      (default: the src/ of this tree)

A node is a folder of a program (converter/writer, macro/engine, ...); an
edge A -> B says that a file of A includes a header of B ("B/x.h" written as
the path from src/).  The files directly in a program's folder (its state
object, its level switch, main) are that program's top: they may include
every folder and every folder may include them, so edges into them are shown
but take no part in the layering.  Any cycle between the other folders
fails the check; the files behind each edge of the cycle are printed.
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(rel):
    """converter/writer/fonts.h -> converter/writer; converter/level.h -> converter."""
    return os.path.dirname(rel)


def is_top(node):
    return "/" not in node


def collect(src):
    """Maps (from folder, to folder) to the list of "file includes header"."""
    edges = collections.defaultdict(list)
    nodes = set()
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".inc")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            here = folder_of(rel)
            nodes.add(here)
            with open(path, encoding="latin-1") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(src, target)):
                    target = os.path.normpath(os.path.join(here, target))
                    if not os.path.exists(os.path.join(src, target)):
                        continue
                there = folder_of(target)
                if there != here:
                    edges[(here, there)].append(f"{rel} includes {target}")
    return nodes, edges


def cycles(nodes, edges):
    """The strongly connected components of more than one folder (Tarjan)."""
    succ = collections.defaultdict(list)
    for (a, b) in edges:
        if not is_top(a) and not is_top(b):
            succ[a].append(b)
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(succ[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(nodes):
        if v not in index and not is_top(v):
            visit(v)
    return found


def main():
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), "..", "src"))
    nodes, edges = collect(src)
    print("include graph of the folders of src/ (a -> b: a file of a includes b):")
    for a in sorted(nodes):
        targets = sorted(b for (x, b) in edges if x == a)
        shown = ", ".join(f"{b} ({len(edges[(a, b)])})" for b in targets) or "(nothing)"
        print(f"  {a} -> {shown}")
    found = cycles(nodes, edges)
    if not found:
        print("include layers: no cycle between folders")
        return 0
    for component in found:
        print(f"include cycle between: {', '.join(component)}")
        for a in component:
            for b in component:
                for why in edges.get((a, b), []):
                    print(f"    {a} -> {b}: {why}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
