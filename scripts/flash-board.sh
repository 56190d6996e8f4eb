#!/usr/bin/env bash
# Writes the board firmware to an Arduino Mega 2560 through its boot loader (docs/board.md):
#   scripts/flash-board.sh [DEVICE]     DEVICE defaults to /dev/ttyACM0
# BUILD names the build folder (build when unset).
set -euo pipefail

device="${1:-/dev/ttyACM0}"
hex="${BUILD:-build}/firmware/dronvik-board.hex"
if [ ! -f "$hex" ]; then
  echo "flash-board: no $hex: build first (cmake --build ${BUILD:-build}), with gcc-avr installed" >&2
  exit 1
fi
if ! command -v avrdude >/dev/null; then
  echo "flash-board: avrdude is missing: run scripts/setup.sh" >&2
  exit 1
fi
exec avrdude -p atmega2560 -c wiring -P "$device" -b 115200 -D -U "flash:w:$hex:i"
