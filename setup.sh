#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for Orbelune: installs the Debian packages the
# project needs (idempotent), then configures and builds (which also generates the
# demo content). Usage: ./setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config zlib1g-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libcli11-dev libfontconfig-dev liblitehtml-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  espeak-ng libespeak-ng-dev vorbis-tools sox libsox-fmt-base
  ffmpeg libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  xvfb xauth
  libcairo2-dev
  fonts-sil-andika fonts-comic-neue fonts-dejavu-core fonts-dejavu-extra
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${1:-build}"
shift || true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$BUILD_DIR" -j"$(nproc)"
