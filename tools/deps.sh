#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and be tested,
# only those that are missing. Uses sudo when not root.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libfontconfig-dev libpugixml-dev libpng-dev zlib1g-dev
  libssl-dev openssl jq
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic fonts-dejavu-core xvfb xauth xclip xdotool x11-utils
  default-jdk-headless
  emscripten chromium fonttools python3-fonttools python3-brotli brotli librsvg2-bin
  appstream desktop-file-utils lintian file
  clang libclang-rt-14-dev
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
echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
