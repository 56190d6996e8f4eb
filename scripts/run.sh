#!/usr/bin/env bash
# Builds dronvik and starts the workbench in a window: simulated card, drive C: in
# ~/.local/share/dronvik/C (or $DRONVIK_C).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dronvik
exec build/src/app/dronvik "$@"
