#!/usr/bin/env bash
# Installs the Debian packages karv needs to build, run and test, when any is missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config unzip qt6-base-dev qt6-base-dev-tools
  libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libsqlite3-dev libxlsxwriter-dev libsodium-dev libzip-dev postgresql postgresql-client fonts-noto-cjk
  fonts-wqy-microhei fonts-dejavu-core xvfb xauth poppler-utils xdg-utils ccache clang-format git
  dpkg-dev desktop-file-utils appstream
  libqrencode-dev libzxing-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
