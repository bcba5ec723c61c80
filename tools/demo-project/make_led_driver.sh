#!/usr/bin/env bash
# Makes the demonstration project's schematic and board with the built program:
# make_led_driver.py writes the schematic and the placement script, then kelvo makes the
# board from the schematic (BOARD), gives it the shipped default.dru (DRC LOAD: the
# design-rules folder of the private home holds none, which would leave the built-in
# stack of 0.22 mm), places it, routes it (AUTO), pours the ground (RATSNEST) and writes
# both drawings with its own writer. The results go to the project folder of the
# installation data.
#
# Usage: tools/demo-project/make_led_driver.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
kelvo=$build/bin/kelvo
project=$root/resources/install/examples/projects/examples/led-driver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/design"
run() {
  (cd "$work/design" && HOME=$work/home QT_QPA_PLATFORM=offscreen "$kelvo" -C "$1" "$2") 2>&1 |
    grep -v -e 'This plugin does not support' -e '^QStandardPaths:' || true
}

python3 "$root/tools/demo-project/make_led_driver.py" "$work/design/led-driver.sch" "$work/design/place.scr"
rules="$root/resources/install/examples/design rules/examples/default.dru"
run "SET CONFIRM YES; BOARD; DRC LOAD '$rules'; SCRIPT '$work/design/place.scr'; WRITE; QUIT" led-driver.sch
run "AUTO; RATSNEST; WRITE; QUIT" led-driver.brd
grep -q '100.0% finished' "$work/design/led-driver.pro" || { cat "$work/design/led-driver.pro"; exit 1; }
# The schematic once more through the program's writer, as the program saves it.
run "WRITE '$work/design/led-driver.sch'; QUIT" led-driver.sch

mkdir -p "$project"
cp "$work/design/led-driver.sch" "$work/design/led-driver.brd" "$project/"
echo "written: $project/led-driver.sch $project/led-driver.brd"
