#!/usr/bin/env bash
# Points a second of a measuring run in real time, on the simulated card and on the board in
# dronvik-boardsim (goal: at least 245, as on the simulated card). From the build folder:
#   bench/board/measuring_points.sh [BUILD]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/script.txt" <<'SCRIPT'
Enter
Alt-M
Enter
"C:\\DRONVIK\\MERITVE\\KRIVULJA.DAT"
Enter
Esc
Alt-F3
F8
wait 5000
trace trace.csv
Esc
Enter
SCRIPT

# Two conversions make a point: the meter's and the graph's.
points_per_second() {
  awk -F, '$2 == "in" && $3 == "0x250" { if (!first) first = $1; last = $1; n++ }
           END { printf "%.0f", (n / 2) / ((last - first) / 1000) }' "$1"
}

run() {
  rm -rf "$work/C" "$work/trace.csv"
  (cd "$work" && env DRONVIK_C="$work/C" "$@" "$build/src/app/dronvik" --headless --realtime --script script.txt)
  points_per_second "$work/trace.csv"
}

echo "simulated card: $(run) points/s"
coproc BOARDSIM { exec "$build/tools/boardsim/dronvik-boardsim" "$build/firmware/dronvik-board.elf"; }
sim=$BOARDSIM_PID
read -r pty <&"${BOARDSIM[0]}"
echo "board in dronvik-boardsim: $(run DRONVIK_CARD="board:$pty") points/s"
