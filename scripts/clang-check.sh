#!/usr/bin/env bash
# Compiles every unit of a configured build folder (the library, the programs, the tests
# and the fuzz programs) with clang in syntax-only mode, so that code only GCC takes is
# found before it breaks a clang build such as the fuzz build (tests/fuzz/README.md). Installs clang when
# it is missing. Extra arguments are regular expressions: only the sources they match
# are checked (for example: scripts/clang-check.sh editor/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KELVO_BUILD_DIR:-$root/build}
jobs=${KELVO_JOBS:-$(nproc)}

command -v clang++ >/dev/null 2>&1 || "$root/scripts/install-deps.sh" --clang
[[ -f "$build_dir/compile_commands.json" ]] || "$root/scripts/build.sh"
exec python3 "$root/scripts/clang_check.py" "$build_dir" "$jobs" "$@"
