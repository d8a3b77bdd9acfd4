#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the program need and
# is not there yet. Does nothing when everything is installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libqt6serialport6-dev
  libqt6svgwidgets6 libqt6opengl6-dev libgl-dev qt6-qpa-plugins qt6-translations-l10n
  libsodium-dev libxlsxwriter-dev zlib1g-dev libsqlite3-dev sqlite3 nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-color-emoji fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35 fonts-liberation2 xvfb xauth xdotool poppler-utils
  hamradio-files famfamfam-flag-png
  golang-go golang-github-k0swe-wsjtx-go-dev golang-github-leemcloughlin-jdn-dev
  golang-github-mazznoer-csscolorparser-dev
  python3-openpyxl chromium
  python3-sgp4
  socat libhamlib-utils g++-mingw-w64-x86-64
  util-linux iproute2
  trustedqsl openssl
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
