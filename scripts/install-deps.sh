#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need, when they are missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev sqlite3 libpq-dev postgresql postgresql-client
  qt6-translations-l10n
  libxlsxwriter-dev libzint-dev libsodium-dev openssl fonts-noto-cjk
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils python3 python3-openpyxl xdg-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
