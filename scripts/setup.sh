#!/usr/bin/env bash
# Installs every Debian package that building, testing and running wz3 need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  zlib1g-dev libjsoncpp-dev libsimdjson-dev libasio-dev libcurl4-openssl-dev libcpp-httplib-dev
  libcli11-dev libsodium-dev openssl libboost-dev
  chromium
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxcb1-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
