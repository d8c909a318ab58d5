#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing ZARN need.
# Skips apt entirely when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build git python3
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libqt6sql6-sqlite qt6-tools-dev qt6-tools-dev-tools
  libgl-dev sqlite3 libsqlite3-dev
  googletest libgtest-dev
  g++-multilib gcc-multilib
  xvfb hyperfine ccache
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  clang libclang-rt-14-dev clang-format
  nlohmann-json3-dev openmpi-bin libopenmpi-dev
  libxlsxwriter-dev pkg-config python3-openpyxl poppler-utils
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
updated=""
install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ -z "$updated" ]; then
    $SUDO apt-get update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install "${packages[@]}"

# The plug-ins are also built as 32-bit Windows DLLs (MinGW-w64 above) and
# tested under Wine, whose 32-bit half is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  updated=""
fi
install wine wine32:i386

# The plug-ins are 32-bit. Where this kernel cannot execute 32-bit programs
# ("Exec format error"), their tests and tools run through qemu-i386.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'int main(void) { return 0; }' >"$probe_dir/probe.c"
gcc -m32 "$probe_dir/probe.c" -o "$probe_dir/probe"
if ! "$probe_dir/probe" 2>/dev/null; then
  install qemu-user
fi
