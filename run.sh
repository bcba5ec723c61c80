#!/usr/bin/env bash
# Installs what is missing, builds and runs kelvo with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >&2
source "$root/scripts/platform.sh"
kelvo_choose_platform "$@"
exec "${KELVO_BUILD_DIR:-$root/build}/bin/kelvo" "$@"
