#!/usr/bin/env bash
# Installs, with apt-get, every Debian package the suite needs to build and test; only what is missing.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlcipher-dev sqlcipher libssl-dev libsodium-dev
  libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev libpng-dev libgif-dev zlib1g-dev
  libx11-dev libxext-dev xvfb xauth
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei fonts-dejavu-core
  liblnk-utils icoutils ncompress
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
