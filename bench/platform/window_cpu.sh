#!/usr/bin/env bash
# CPU of the workbench in a real window under Xvfb, ten seconds in each situation:
#   bench/platform/window_cpu.sh [BUILD_DIR] [SECONDS]
set -eu
build=${1:-build}
seconds=${2:-10}
bench="$build/bench/platform/window_situations"
[ -x "$bench" ] || { echo "no $bench: build with benchmarks first"; exit 1; }
for situation in desktop table traffic-light measurement traffic-light-panel-hidden measurement-panel-hidden; do
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$bench" "$situation" "$seconds"
done
