#!/bin/bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: packages already present are skipped, so a warm machine returns at once.
set -euo pipefail

PACKAGES=(
  cmake g++ make ninja-build pkg-config clang libclang-rt-14-dev
  wine64 wine64-tools libwine-dev xvfb xauth x11-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libexif-dev libfreetype-dev zlib1g-dev
  # fonts-wine: Wine's own fonts; the title bars' buttons are glyphs of its Marlett.
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri fonts-dejavu-core fonts-wine
  imagemagick netpbm libtiff-tools libjpeg-turbo-progs pngcheck giflib-tools libimage-exiftool-perl ffmpeg
  python3-numpy python3-opencv python3-scipy python3-pil python3-cairo python3-regex
  libcairo2-dev fonts-liberation freeglut3-dev libopencv-dev libturbojpeg0-dev
  libreoffice-impress gnuplot-nox plotutils fig2dev libmruby-dev python3-dev
  tcl-dev libjim-dev jimsh mruby
)

# One query for all: a start of the program waits for it.
declare -A installed
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
