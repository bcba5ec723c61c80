#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Extra arguments go to ctest (for example: ./test.sh -L geometry).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# Tests never see the user's files: a private home, XDG folders and temporary folder.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
export TMP="$scratch/tmp" TEMP="$scratch/tmp" TMPDIR="$scratch/tmp"
export QT_QPA_PLATFORM=offscreen
unset KELVO_HOME KELVO DISPLAY WAYLAND_DISPLAY

# Many tests spend part of their time waiting on a program they started or on a timer:
# twice as many suites as cores keep the cores busy meanwhile.
ctest --test-dir "${KELVO_BUILD_DIR:-$root/build}" --output-on-failure \
      -j "${KELVO_TEST_JOBS:-$(( 2 * ${KELVO_JOBS:-$(nproc)} ))}" --timeout 900 "$@" </dev/null
