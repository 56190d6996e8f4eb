#!/usr/bin/env bash
# The workbench in a real window under Xvfb: CPU and off-palette pixels for ten seconds in
# each situation, then key press to frame and start-up times:
#   bench/platform/window_cpu.sh [BUILD_DIR] [SECONDS]
set -eu
build=${1:-build}
seconds=${2:-10}
bench="$build/bench/platform/window_situations"
[ -x "$bench" ] || { echo "no $bench: build with benchmarks first"; exit 1; }
for situation in desktop table traffic-light measurement traffic-light-panel-hidden measurement-panel-hidden key-to-frame startup; do
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$bench" "$situation" "$seconds"
done
