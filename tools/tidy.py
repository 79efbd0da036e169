#!/usr/bin/env python3
"""Runs clang-tidy (the checks of .clang-tidy) over every source file of src/
and fails on any finding.

  tools/tidy.py [BUILD_DIR]      (default: build)

BUILD_DIR holds the compile_commands.json of a CMake configuration
(-DCMAKE_EXPORT_COMPILE_COMMANDS=ON; `make tidy` configures it so).  Each file
is checked at both levels (QV_EARLIER_LEVEL unset and set), so that code on
either side of the level switch is seen.  A finding in a header is printed
once, however many files include it.  CLANG_TIDY names the program (default
clang-tidy-14, else clang-tidy).
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = (("current", "-UQV_EARLIER_LEVEL"), ("earlier", "-DQV_EARLIER_LEVEL=1"))
FINDING = re.compile(r"^(/[^:]+):(\d+):(\d+): (warning|error): (.*)$")


def find_tidy():
    named = os.environ.get("CLANG_TIDY")
    if named:
        return named
    return shutil.which("clang-tidy-14") or shutil.which("clang-tidy")


def sources():
    found = []
    for dirpath, _, files in os.walk(os.path.join(TOP, "src")):
        found += [os.path.join(dirpath, f) for f in files if f.endswith(".cpp")]
    return sorted(found)


def check(tidy, build, source, define):
    proc = subprocess.run([tidy, "-p", build, "--quiet", f"--extra-arg={define}", source],
                          cwd=TOP, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return source, proc.returncode, proc.stdout.decode("utf-8", "replace")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
    if not os.path.exists(os.path.join(build, "compile_commands.json")):
        print(f"tidy: no compile_commands.json in {build}", file=sys.stderr)
        return 2
    tidy = find_tidy()
    if not tidy:
        print("tidy: clang-tidy is not installed (apt-get install clang-tidy-14)",
              file=sys.stderr)
        return 2
    findings = set()
    failed_without_finding = []
    jobs = os.cpu_count() or 1
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        runs = [pool.submit(check, tidy, build, s, d) for s in sources() for _, d in LEVELS]
        for run in runs:
            source, status, output = run.result()
            mine = {line for line in output.splitlines() if FINDING.match(line)}
            findings |= mine
            if status != 0 and not mine:
                failed_without_finding.append((source, output))
    for source, output in failed_without_finding:
        print(f"tidy: clang-tidy failed on {os.path.relpath(source, TOP)}:\n{output}")
    def place(line):
        m = FINDING.match(line)
        return m.group(1), int(m.group(2)), int(m.group(3)), line
    for line in sorted(findings, key=place):
        print(line.replace(TOP + "/", ""))
    print(f"tidy: {len(findings)} findings in {len(sources())} files at both levels")
    return 1 if findings or failed_without_finding else 0


if __name__ == "__main__":
    sys.exit(main())
