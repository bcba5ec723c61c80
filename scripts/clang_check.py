"""Runs clang in syntax-only mode over every compile command of a GCC build folder: the
library, the programs, the tests and the fuzz programs (scripts/clang-check.sh). Sources
that the clang build named by KELVO_CLANG_BUILD_DIR (the fuzz build) has compiled since
they last changed are left out: clang took them there, and so are the units the build
generates without code of their own. Exits 1 when a unit fails."""

import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

build_dir, jobs = sys.argv[1], int(sys.argv[2])
patterns = [re.compile(p) for p in sys.argv[3:]]
# A clang build of the same sources, whose compiled units need no second pass.
clang_build_dir = os.environ.get("KELVO_CLANG_BUILD_DIR", "")
scratch = tempfile.mkdtemp(prefix="kelvo-clang-check.")
source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def batch_sources(path):
    # The sources a unity batch of CMake includes, or the file itself.
    if not path.endswith(".cxx"):
        return [os.path.realpath(path)]
    with open(path) as f:
        return [os.path.realpath(p) for p in re.findall(r'#include "([^"]+)"', f.read())]


def compiled_by_clang(folder):
    """The sources a clang build folder (the fuzz build) has compiled and that have not
    changed since: clang has taken them already, so their syntax-only pass would repeat
    that build's work."""
    commands = os.path.join(folder, "compile_commands.json") if folder else ""
    if not commands or not os.path.exists(commands):
        return set()
    with open(commands) as f:
        entries = json.load(f)
    compiled = set()
    for entry in entries:
        args = shlex.split(entry["command"])
        if not args or "clang" not in os.path.basename(args[0]) or "-o" not in args:
            continue
        output = os.path.join(entry["directory"], args[args.index("-o") + 1])
        source = os.path.join(entry["directory"], entry["file"])
        if not os.path.exists(output) or not os.path.exists(source):
            continue
        built = os.path.getmtime(output)
        for path in batch_sources(source):
            if os.path.exists(path) and os.path.getmtime(path) <= built:
                compiled.add(path)
    return compiled


def without_comments(text):
    return re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", "", text, flags=re.S))


# What CMake writes into the meta-object unit of a target without meta-object classes.
NO_CODE_PLACEHOLDER = re.compile(r"enum\s+some_compilers\s*\{\s*need_more_than_nothing\s*\}\s*;")


def holds_no_code(path):
    """A unit the build generated that holds no code: the meta-object unit of a target
    without meta-object classes, the unit of a precompiled header and the empty unit of
    a target made only to hold one. Its pass would parse the headers forced onto every
    unit of its flags once more, and nothing else."""
    build = os.path.realpath(build_dir) + os.sep
    if not os.path.realpath(path).startswith(build):
        return False
    with open(path, errors="replace") as f:
        text = without_comments(f.read())
    if path.endswith(".cxx"):
        included = re.findall(r'#include "([^"]+)"', text)
        text = re.sub(r'#include "[^"]+"', "", text)
        if any(not holds_no_code(p) for p in included):
            return False
    return not NO_CODE_PLACEHOLDER.sub("", text).strip()


skipped_sources = 0
empty_units = 0


def units(compiled):
    global skipped_sources, empty_units
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    for entry in entries:
        args = shlex.split(entry["command"])
        output = args[args.index("-o") + 1] if "-o" in args else ""
        source = os.path.join(entry["directory"], entry["file"])
        if not os.path.exists(source):
            # The meta-object unit of a program the build has not made yet.
            continue
        if holds_no_code(source):
            empty_units += 1
            continue
        sources = batch_sources(source)
        if "/test_fuzz.dir/" in output and "fuzz_targets" in entry["file"]:
            # The fuzzers' own main is built only by the fuzz build.
            sources.append(os.path.join(source_root, "tests/fuzz/fuzz_main.cpp"))
        left = [p for p in sources if p not in compiled]
        skipped_sources += len(sources) - len(left)
        if not source.endswith(".cxx"):
            for path in left:
                yield entry["directory"], path, args
        elif left == sources:
            yield entry["directory"], source, args
        elif left:
            # What is left of a batch goes through clang as a batch of its own, with the
            # batch's flags.
            rest = os.path.join(scratch, f"rest_{len(os.listdir(scratch))}.cxx")
            with open(rest, "w") as f:
                f.writelines(f'#include "{p}"\n' for p in left)
            yield entry["directory"], rest, args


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


def run(command, directory):
    started = time.monotonic()
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    return result.returncode, result.stderr, time.monotonic() - started


def split_forced(command):
    """A unit's clang command as its flags and the headers forced onto it, without its source."""
    flags, forced = [], []
    body = command[:-1]
    i = 0
    while i < len(body):
        if body[i] == "-include" and i + 1 < len(body):
            forced.append(body[i + 1])
            i += 2
            continue
        flags.append(body[i])
        i += 1
    return flags, forced


def shared_header_key(flags, forced):
    # The headers forced onto a target's units (its precompiled header) are parsed once
    # into a precompiled header of clang's and shared by the units of the same flags; the
    # test programs share theirs across targets, whose flags differ only in the include
    # folder of each one's meta-object code. The forced headers are named by full path
    # and find what they include through the system folders, which are part of the key.
    return tuple(f for f in flags if not f.startswith("-I")), tuple(forced)


def main():
    compiled = compiled_by_clang(clang_build_dir)
    todo = [u for u in units(compiled) if not patterns or any(p.search(u[1]) for p in patterns)]
    if not todo:
        print("clang check: no compile commands in", build_dir, file=sys.stderr)
        return 1
    started = time.monotonic()
    commands = [clang_command(directory, source, args) for directory, source, args in todo]
    groups = {}
    for index, command in enumerate(commands):
        flags, forced = split_forced(command)
        if forced:
            groups.setdefault(shared_header_key(flags, forced), []).append(index)
    builds = []
    for number, (key, members) in enumerate(groups.items()):
        if len(members) < 2:
            continue
        flags, forced = split_forced(commands[members[0]])
        header = os.path.join(scratch, f"shared_{number}.h")
        with open(header, "w") as f:
            f.writelines(f'#include "{h}"\n' for h in forced)
        built = os.path.join(scratch, f"shared_{number}.pch")
        command = [f for f in flags if f != "-fsyntax-only"] + ["-x", "c++-header", header, "-o", built]
        builds.append((key, built, command, todo[members[0]][0]))
    shared = {}
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for (key, built, _, _), (code, _, _) in zip(builds, pool.map(lambda b: run(b[2], b[3]), builds)):
            # A header that does not build is left to each unit, which shows the error.
            if code == 0:
                shared[key] = built

        def check(index):
            directory, source, _ = todo[index]
            command = commands[index]
            flags, forced = split_forced(command)
            built = shared.get(shared_header_key(flags, forced)) if forced else None
            if built:
                code, errors, seconds = run(flags + ["-include-pch", built, command[-1]], directory)
                if code == 0:
                    return source, code, errors, seconds
            # Without the shared header, as the unit's own flags give it, so that what fails is
            # the unit and not the sharing.
            return (source,) + run(command, directory)

        # The largest units first, so that the pass does not end waiting on one started last.
        def size(index):
            return sum(os.path.getsize(p) for p in batch_sources(todo[index][1]) if os.path.exists(p))

        order = sorted(range(len(todo)), key=size, reverse=True)
        for source, code, errors, seconds in pool.map(check, order):
            if code != 0:
                failed += 1
                print(f"clang check: {source} fails ({seconds:.0f} s):\n{errors}", file=sys.stderr)
    print(f"clang check: {len(todo) - failed} of {len(todo)} units pass with clang "
          f"({time.monotonic() - started:.0f} s on {jobs} jobs)"
          + (f"; {skipped_sources} sources the clang build {clang_build_dir} compiled are not compiled again"
             if skipped_sources else "")
          + (f"; {empty_units} generated units without code are left out" if empty_units else ""))
    return 1 if failed else 0


try:
    sys.exit(main())
finally:
    shutil.rmtree(scratch, ignore_errors=True)
