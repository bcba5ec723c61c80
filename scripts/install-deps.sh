#!/usr/bin/env bash
# Installs the Debian packages Kelvo needs to build, run and test; does nothing when
# every one of them is present already. With --clang also clang (scripts/clang-check.sh),
# with --fuzz clang and libFuzzer, for a build configured with -DKELVO_FUZZ=ON
# (tests/fuzz/README.md).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qtbase5-dev libqt5svg5-dev qttools5-dev-tools qtwebengine5-dev libqt5webchannel5-dev
  libboost-dev libpolyclipping-dev libzip-dev zlib1g-dev libbz2-dev
  libcryptominisat5-dev libgtest-dev hershey-fonts-data fonts-dejavu-core fonts-croscore fonts-open-sans gerbv
  ccache mold xvfb xauth libxml2-utils poppler-utils python3 openssl
)

# The glyph sheets draw Georgian and Coptic letters that DejaVu Sans lacks from Noto Sans
# Georgian and Noto Sans Coptic, only to look at; the program never uses them.
packages+=(fonts-noto-core)
# The DXF output tests read their files back with ezdxf.
packages+=(python3-ezdxf)
# The CAM job's reference files are kept packed by xz.
packages+=(xz-utils)
# The ZIP packer's tests list and check their archives with unzip.
packages+=(unzip)
# The simulation tests run the analysis statements they build in ngspice.
packages+=(ngspice)
# EXPORT IMAGE writes TIFF through Qt's image format plugins; `file` tells the tests
# what kind of picture a written file is.
packages+=(qt5-image-formats-plugins file)
# The MCAD installer runs only after gpgv has checked its detached signature; the tests
# sign their fake installer with a throwaway key made by gpg.
packages+=(gpgv gnupg)
# A web view test makes a German locale of its own with localedef, from the locale
# sources and character maps of Debian's locales package.
packages+=(locales)
# The credential store's tests run on a private session bus of their own.
packages+=(dbus-daemon)
# The installation's test checks the desktop entry with desktop-file-validate and
# compiles the file types with update-mime-database.
packages+=(desktop-file-utils shared-mime-info)
# The Debian package's dependencies are found by dpkg-shlibdeps, of dpkg-dev.
packages+=(dpkg-dev)
# The simulation plot page's script libraries and web font come from npm at build time.
command -v npm >/dev/null 2>&1 || packages+=(npm)

# --clang: clang for the syntax check of scripts/clang-check.sh; --fuzz: also libFuzzer.
if [[ "${1:-}" == "--clang" ]]; then
  packages+=(clang)
elif [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
