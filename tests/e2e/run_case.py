#!/usr/bin/env python3
"""Runs one end-to-end case: a built program in a fresh temporary directory.

A case is a folder:
  cmd              one line: the program and its arguments, split as a shell
                   would split them (quotes work, nothing is expanded).  The
                   program is a built program's name, or "@converter" (run as
                   quorvel and as quorvel2) or "@macro" (run as VQ and as VQ0).
                   The program sees its own name as argv[0].
  stdin            optional: what the program reads on standard input.
  in/              files copied into the working directory before the run.  A
                   symbolic link in it (to a fixture shared by several
                   cases, such as ../../shared/typical.CNV) is copied as the
                   file it leads to.
  links            optional: one symbolic link a line, "NAME TARGET", made in
                   the working directory before the run (e.g. to /dev/full).
                   A link is compared as its target, never read through.
  stdout-to        optional: one line, a path (e.g. /dev/full) on which the
                   program's standard output is opened instead of being
                   captured; the expected stdout is then empty.
  expected/        stdout, stderr, status (missing: empty, empty, 0) and
                   files/, the files the run writes.
  expected.PROG/   the same, for one program only; each file in it replaces
                   its twin in expected/.  Where PROG has none, the stdout
                   and stderr of expected/ hold the first program's banner
                   line, which is replaced by PROG's own (quorvel2 prints
                   another version number than quorvel).

After the run the working directory must hold exactly the input files
overlaid by the expected files, byte for byte; stdout, stderr and the exit
status must match byte for byte too.  A run longer than the time limit fails.
"""
import argparse
import difflib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

GROUPS = {"@converter": ["quorvel", "quorvel2"], "@macro": ["VQ", "VQ0"]}
# The banner line of each program that has one; expected/ holds quorvel's.
BANNERS = {
    "quorvel": b"ChiWriter -> TeX Conversion. Version A3.14\n",
    "quorvel2": b"ChiWriter -> TeX Conversion. Version A3.00\n",
}
TIME_LIMIT = 30


def read_cmd(case):
    with open(os.path.join(case, "cmd"), encoding="latin-1") as f:
        line = f.read().strip("\n")
    words = shlex.split(line)
    if not words:
        sys.exit(f"{case}/cmd is empty")
    return words


def programs(case):
    first = read_cmd(case)[0]
    return GROUPS.get(first, [first])


def tree(root, follow_links=False):
    """Maps each file below root (relative name) to its bytes; a link to its
    target, unless follow_links reads it through."""
    found = {}
    if not os.path.isdir(root):
        return found
    for dirpath, _, files in os.walk(root):
        for name in files:
            path = os.path.join(dirpath, name)
            if os.path.islink(path) and not follow_links:
                found[os.path.relpath(path, root)] = b"-> " + os.readlink(path).encode()
                continue
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def links(case):
    """Maps each link of the case's links file to its target."""
    path = os.path.join(case, "links")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="latin-1") as f:
        return dict(line.split(None, 1) for line in f.read().splitlines() if line.strip())


def expected_item(case, prog, name, default):
    path = os.path.join(case, f"expected.{prog}", name)
    if os.path.exists(path):
        with open(path, "rb") as f:
            return f.read()
    path = os.path.join(case, "expected", name)
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        data = f.read()
    if name in ("stdout", "stderr") and prog in BANNERS:
        data = data.replace(BANNERS["quorvel"], BANNERS[prog])
    return data


def show(label, want, got):
    print(f"--- {label} differs")
    for line in difflib.unified_diff(
        want.decode("latin-1").splitlines(True),
        got.decode("latin-1").splitlines(True),
        "expected", "actual"):
        sys.stdout.write(line if line.endswith("\n") else line + "\n\\ no newline at end\n")
    print()


def run(case, prog, bindir, keep):
    args = read_cmd(case)[1:]
    work = tempfile.mkdtemp(prefix="qv-e2e-")
    try:
        indir = os.path.join(case, "in")
        if os.path.isdir(indir):
            shutil.copytree(indir, work, dirs_exist_ok=True)
        for name, target in links(case).items():
            os.symlink(target, os.path.join(work, name))
        stdin_path = os.path.join(case, "stdin")
        stdin = open(stdin_path, "rb") if os.path.exists(stdin_path) else subprocess.DEVNULL
        stdout_to = os.path.join(case, "stdout-to")
        stdout = subprocess.PIPE
        if os.path.exists(stdout_to):
            with open(stdout_to, encoding="latin-1") as f:
                stdout = open(f.read().strip("\n"), "wb")
        try:
            proc = subprocess.run([prog] + args, executable=os.path.join(bindir, prog),
                                  cwd=work, stdin=stdin, stdout=stdout,
                                  stderr=subprocess.PIPE, timeout=TIME_LIMIT)
        except subprocess.TimeoutExpired:
            print(f"FAIL: {prog} ran longer than {TIME_LIMIT} s")
            return 1
        finally:
            if stdin is not subprocess.DEVNULL:
                stdin.close()
            if stdout is not subprocess.PIPE:
                stdout.close()
        ok = True
        status = proc.returncode
        want_status = int(expected_item(case, prog, "status", b"0").strip() or b"0")
        if status != want_status:
            print(f"--- exit status {status}, expected {want_status}")
            ok = False
        for label, got in (("stdout", proc.stdout or b""), ("stderr", proc.stderr)):
            want = expected_item(case, prog, label, b"")
            if got != want:
                show(label, want, got)
                ok = False
        want_files = tree(indir, follow_links=True)
        want_files.update({name: b"-> " + target.encode()
                           for name, target in links(case).items()})
        want_files.update(tree(os.path.join(case, "expected", "files")))
        want_files.update(tree(os.path.join(case, f"expected.{prog}", "files")))
        got_files = tree(work)
        for name in sorted(set(want_files) | set(got_files)):
            if name not in got_files:
                print(f"--- file {name} was not written")
                ok = False
            elif name not in want_files:
                print(f"--- file {name} was written but not expected")
                ok = False
            elif got_files[name] != want_files[name]:
                show(f"file {name}", want_files[name], got_files[name])
                ok = False
        print("PASS" if ok else "FAIL")
        return 0 if ok else 1
    finally:
        if keep:
            print(f"work directory kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case")
    p.add_argument("--list-programs", action="store_true")
    p.add_argument("--bindir")
    p.add_argument("--program")
    p.add_argument("--keep", action="store_true", help="keep the work directory")
    a = p.parse_args()
    case = os.path.abspath(a.case)
    if a.list_programs:
        print(";".join(programs(case)))
        return 0
    progs = [a.program] if a.program else programs(case)
    return max(run(case, prog, a.bindir, a.keep) for prog in progs)


if __name__ == "__main__":
    sys.exit(main())
