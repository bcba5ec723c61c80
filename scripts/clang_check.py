"""Runs clang in syntax-only mode over every compile command of a GCC build folder: the
library, the programs, the tests and the fuzz programs (scripts/clang-check.sh). Exits 1
when a unit fails."""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

build_dir, jobs = sys.argv[1], int(sys.argv[2])
patterns = [re.compile(p) for p in sys.argv[3:]]
source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def units():
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    for entry in entries:
        args = shlex.split(entry["command"])
        output = args[args.index("-o") + 1] if "-o" in args else ""
        if not os.path.exists(os.path.join(entry["directory"], entry["file"])):
            # The meta-object unit of a program the build has not made yet.
            continue
        yield entry["directory"], entry["file"], args
        if "/test_fuzz.dir/" in output and "fuzz_targets" in entry["file"]:
            # The fuzzers' own main is built only by the fuzz build.
            yield entry["directory"], os.path.join(source_root, "tests/fuzz/fuzz_main.cpp"), args


def pch_headers(header):
    # GCC's precompiled header means nothing to clang: include the headers it names.
    with open(header) as f:
        return re.findall(r'#include "([^"]+)"', f.read())


def clang_command(directory, source, args):
    command = ["clang++", "-fsyntax-only", "-w"]
    skip = False
    for i, arg in enumerate(args[1:], 1):
        if skip:
            skip = False
            continue
        if args[i - 1].endswith("ccache") and i == 1:
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", "-Winvalid-pch") or arg.endswith("ccache") or arg.endswith("c++"):
            continue
        if arg == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            skip = True
            header = args[i + 1]
            if not os.path.isabs(header):
                header = os.path.join(directory, header)
            for included in pch_headers(header):
                command += ["-include", included]
            continue
        if arg == source or os.path.join(directory, arg) == source or arg.endswith(".cxx") or arg.endswith(".cpp"):
            continue
        command.append(arg)
    command.append(source)
    return command


def check(unit):
    directory, source, args = unit
    started = time.monotonic()
    result = subprocess.run(clang_command(directory, source, args), cwd=directory, capture_output=True, text=True)
    return source, result.returncode, result.stderr, time.monotonic() - started


def main():
    todo = [u for u in units() if not patterns or any(p.search(u[1]) for p in patterns)]
    if not todo:
        print("clang check: no compile commands in", build_dir, file=sys.stderr)
        return 1
    failed = 0
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, errors, seconds in pool.map(check, todo):
            if code != 0:
                failed += 1
                print(f"clang check: {source} fails ({seconds:.0f} s):\n{errors}", file=sys.stderr)
    print(f"clang check: {len(todo) - failed} of {len(todo)} units pass with clang "
          f"({time.monotonic() - started:.0f} s on {jobs} jobs)")
    return 1 if failed else 0


sys.exit(main())
