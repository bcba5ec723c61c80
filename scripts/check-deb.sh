#!/usr/bin/env bash
# Packs the build as a Debian package (cpack -G DEB) into a temporary folder and checks
# with dpkg-deb that it holds the installation's layout below /usr and nothing of the
# build's own. It takes about ten seconds, so it is a check of its own rather than part
# of the install test: scripts/check-deb.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${KELVO_BUILD_DIR:-$root/build}}" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
package=$(ls "$out"/kelvo_*.deb)
dpkg-deb -c "$package" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|' >"$out/contents"
dpkg-deb -f "$package" Package Depends Recommends >"$out/fields"

failed=0
expect() { grep -qxF -- "$1" "$out/contents" || { echo "missing from the package: $1"; failed=1; }; }
expect "/usr/bin/kelvo -> ../lib/kelvo/kelvo"
expect "/usr/lib/kelvo/kelvo"
expect "/usr/lib/kelvo/libkelvocore.so"
expect "/usr/lib/kelvo/kelvo.htm"
expect "/usr/lib/kelvo/kelvo.def"
expect "/usr/lib/kelvo/bin/splash.jpg"
expect "/usr/lib/kelvo/doc/library.txt"
expect "/usr/lib/kelvo/ngspice/share/ngspice -> /usr/share/ngspice"
grep -q "^/usr/lib/kelvo/ngspice/lib/ngspice -> /usr/lib/.*ngspice$" "$out/contents" ||
  { echo "missing from the package: the link to the code models"; failed=1; }
# Never a link to the system's whole library folder.
if grep -q "^/usr/lib/kelvo/ngspice/lib -> " "$out/contents"; then
  echo "the package links the system's library folder"; failed=1
fi
expect "/usr/share/applications/kelvo.desktop"
expect "/usr/share/icons/hicolor/scalable/apps/kelvo.svg"
expect "/usr/share/mime/packages/kelvo.xml"
grep -q "^/usr/lib/kelvo/ngspice/bin/ngspice -> /.*ngspice$" "$out/contents" ||
  { echo "missing from the package: the simulator link"; failed=1; }
# Every file of the installation's data, in its place.
while IFS= read -r -d '' file; do
  expect "/usr/lib/kelvo/${file#"$root/resources/install/"}"
done < <(find "$root/resources/install" -type f -print0)
# Nothing outside /usr, nothing of the build (tests, build files).
if grep -v '^/usr/' "$out/contents" | grep -q .; then
  echo "outside /usr:"; grep -v '^/usr/' "$out/contents"; failed=1
fi
if grep -E '/test_|CMakeFiles|\.o$|\.a$' "$out/contents"; then
  echo "build files in the package"; failed=1
fi
grep -q "^Depends:.*libqt5core5a" "$out/fields" || { echo "no dependency on the Qt libraries"; failed=1; }
grep -q "^Recommends: ngspice" "$out/fields" || { echo "ngspice is not recommended"; failed=1; }

[[ $failed -eq 0 ]] && echo "$(basename "$package"): $(wc -l <"$out/contents") entries, layout as installed"
exit $failed
