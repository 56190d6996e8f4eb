#!/usr/bin/env bash
# Builds the workbench as a web page into build-web/: index.html, its modules, dronvik.js,
# dronvik.wasm and dronvik.data, each with its gzipped copy (.gz), a folder any static web
# server can host.
#   scripts/web.sh           build
#   scripts/web.sh --serve   build, then serve it at http://127.0.0.1:8000/
# The data files (help, driver files, sample tables, the 8x8 font) are made by the native
# build's tools, in $DRONVIK_NATIVE_BUILD (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
native=${DRONVIK_NATIVE_BUILD:-build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

[ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$native" -j "$jobs" --target graph_driver_files help_file sample_tables dronvik_graph

# Emscripten's JavaScript optimizer takes Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDRONVIK_NATIVE_BUILD="$(realpath "$native")" "${launcher[@]}" >/dev/null
cmake --build build-web -j "$jobs"
packed=(build-web/*.gz)
bytes() { du -cb "$@" | tail -1 | cut -f1; }
echo "web: the page is in build-web/ ($(bytes "${packed[@]%.gz}") bytes, $(bytes "${packed[@]}") gzipped)"

if [ "${1:-}" = "--serve" ]; then
  echo "web: Ctrl-C stops the server"
  exec scripts/serve.py --port 8000 build-web
fi
