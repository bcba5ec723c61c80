#!/usr/bin/env bash
# Makes docs/board-editor.png again, the README's picture of the board editor with the
# demonstration project, through the test that checks it (tests/install/readme_picture_test.cpp).
# Run it after a build, from any folder: tools/docs/board-editor-picture.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${KELVO_BUILD_DIR:-$root/build}
home=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-picture.XXXXXX")
trap 'rm -rf "$home"' EXIT
# A fresh home, so that no setting of the user's changes what the window shows.
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    QT_QPA_PLATFORM=offscreen KELVO_DOCS_PICTURES="$root/docs" \
    "$build_dir/tests/test_install" --gtest_filter='ReadmePicture.*'
