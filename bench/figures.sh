#!/usr/bin/env bash
# Every figure of the README's performance tables, each from the benchmark the table names,
# headed by the machine and its load (before and after: other builds share it):
#   bench/figures.sh [BUILD_DIR] [--window]
# --window adds the real-window situations (bench/platform/window_cpu.sh, under Xvfb).
set -eu
build=${1:-build}
window=${2:-}

machine() {
  echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)"
  echo "build: $build ($(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2))"
}
load() { echo "load $1: $(cut -d' ' -f1-3 /proc/loadavg)"; }

# One line a benchmark: binary and filter, as the README's tables name them.
benchmarks=(
  "app/keypress_bench KeyPressToRedrawnScreen"
  "platform/present_bench PresentText|PresentGraphics|RenderText"
  "display/display_bench BuildScreen|ShowInputs|ShowMeter|PlotTimeGraph"
  "graph/graph_bench BM_BarFullScreen/1$|BM_BarLamp|BM_OutTextXY"
  "tables/tableview_bench BM_OpenWindow|BM_LastRowAndBack|BM_PageUp|BM_ScrollOneLine|BM_DeleteFirstRow|BM_InsertFirstRow"
  "runner/runner_bench MeasuringPhase|TrafficLightWaitCpu"
  "runner/stoprun_bench AfterTheStop/50000000"
  "tools/tablerun_bench RunOnePassOfALongTable"
  "tools/grading_bench GradeAClassUnderThreeScenariosWithTheReport"
)

machine
load before
for entry in "${benchmarks[@]}"; do
  binary=${entry%% *}
  filter=${entry#* }
  [ -x "$build/bench/$binary" ] || { echo "no $build/bench/$binary: build with benchmarks first"; exit 1; }
  echo "== bench/$binary ($filter)"
  # The window's own benchmarks need a display: Xvfb where there is none.
  run=()
  [ "$binary" = platform/present_bench ] && [ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp")
  SDL_AUDIODRIVER=dummy "${run[@]}" "$build/bench/$binary" --benchmark_filter="$filter" 2>/dev/null | grep -v '^-\+$' | grep -v '^Benchmark '
done
if [ "$window" = --window ]; then
  echo "== bench/platform/window_cpu.sh"
  "$(dirname "$0")/platform/window_cpu.sh" "$build"
fi
load after
