#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing KELMORA need, when they
# are missing. Usage: scripts/deps.sh [build|test]  (test also installs what the tests use).
set -euo pipefail
want=${1:-test}

build_pkgs=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev zlib1g-dev console-data hershey-fonts-data)
test_pkgs=(cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  xvfb xauth x11-apps x11-utils imagemagick xdotool clang libclang-rt-14-dev python3)

pkgs=("${build_pkgs[@]}")
[ "$want" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
