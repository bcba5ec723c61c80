#!/usr/bin/env bash
# Configures (once) and builds the tree incrementally. Shared by run.sh and test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KELVO_BUILD_DIR:-$root/build}
jobs=${KELVO_JOBS:-$(nproc)}

# Several checkouts of this tree can share one compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja ${KELVO_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" -j "$jobs"
