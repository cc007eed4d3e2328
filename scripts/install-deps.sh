#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the bundled content need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache
  # desktop stack
  libgtkmm-3.0-dev libglibmm-2.4-dev libpangomm-1.4-dev libcairomm-1.0-dev
  libgtk-3-dev libfontconfig-dev
  # core libraries
  libboost-json1.81-dev libsqlite3-dev libpcre2-dev
  # Bible modules and the converter's library
  libsword-dev sword-text-kjv sword-text-web
  sword-dict-strongs-greek sword-dict-strongs-hebrew
  # further content the build converts (tools/convert_content)
  sword-comm-mhcc sword-comm-scofield sword-comm-tdavid
  # pictures: clip art and wallpapers, rendered and cropped at build time
  openclipart-svg lomiri-wallpapers librsvg2-bin imagemagick
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libFuzzer build of the stored-data decoders (tests/fuzz, CV_FUZZ=ON)
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils imagemagick dbus-x11 dbus-daemon openbox libx11-dev libxtst-dev libxdamage-dev
  librsvg2-common gnome-icon-theme adwaita-icon-theme
)

# node and npm fetch and read the content packages at build time (the app never runs node);
# a machine that has them from elsewhere keeps its own.
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
