#!/usr/bin/env bash
# Installs every Debian package the engine, its tests and its fixture tools
# need. Skips what is installed already.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libvorbis-dev libogg-dev libpng-dev zlib1g-dev
  libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation2 fonts-nanum fonts-arphic-uming
  googletest libgtest-dev libgmock-dev libbenchmark-dev libsoxr-dev clang libclang-rt-14-dev ccache
  xvfb xauth x11-utils xdotool imagemagick sox vorbis-tools ffmpeg
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
