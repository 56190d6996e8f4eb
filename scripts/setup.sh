#!/usr/bin/env bash
# Installs what building, running and testing dronvik need on Debian, when it is missing:
# the native program, the USB board's firmware and its simulator, and the web page
# (emscripten builds it, binaryen's wasm-opt shrinks it, Chromium runs its tests).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  libsdl2-dev libpng-dev zlib1g-dev
  libcpp-httplib-dev libsqlite3-dev libsodium-dev libqrencode-dev openssl
  console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  desktop-file-utils dpkg-dev man-db
  emscripten binaryen node-acorn chromium python3
  gcc-avr avr-libc avrdude simavr libsimavr-dev libelf-dev
)
# The page tests install puppeteer-core with npm; a machine without one takes Debian's.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
