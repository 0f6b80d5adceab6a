#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; a no-op when all are present.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config clang-format clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libvorbis-dev
  fonts-noto-cjk libfontconfig-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libturbojpeg0-dev libpng-dev libwebp-dev libheif-dev libexif-dev liblcms2-dev libglib2.0-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ca-certificates librsvg2-bin ffmpeg sox espeak-ng vorbis-tools python3
  libx11-dev xvfb xauth xdotool dbus-daemon
  # bench/: the display check and the font (side_by_side.py), the latency probe's X headers
  x11-utils fontconfig libxtst-dev libxdamage-dev libxfixes-dev libxext-dev
  desktop-file-utils appstream dpkg-dev groff-base
  chromium chromium-driver
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
