#!/usr/bin/env bash
# Builds dronvik and runs every test: once as built, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the web page in Chromium against the native build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRONVIK_SANITIZE=ON -DDRONVIK_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

scripts/web.sh
[ -d tests/web/node_modules/puppeteer-core ] ||
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix tests/web --no-audit --no-fund --no-package-lock --silent
DRONVIK_PAGE=build-web DRONVIK_NATIVE=build/src/app/dronvik node --test tests/web/page_test.mjs tests/web/store_test.mjs \
  tests/web/serve_test.mjs tests/web/screen_test.mjs tests/web/board_test.mjs
