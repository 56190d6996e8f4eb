#!/usr/bin/env bash
# The workbench in a real window: it starts, runs, and ends cleanly when told to stop.
set -u
binary=$1
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
DRONVIK_C="$drive" SDL_AUDIODRIVER=dummy "$binary" 2>"$drive/errors" &
pid=$!
# Running once its window is on the display and it has taken over SIGTERM, which it does
# just before the workbench starts (polls of the display and of the process, bounded for
# a stuck start).
catches_sigterm() {
  local mask
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
for ((tries = 0; tries < 1000; tries++)); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the workbench ended by itself:"; cat "$drive/errors"; exit 1
  fi
  xwininfo -name Dronvik >/dev/null 2>&1 && catches_sigterm && break
  sleep 0.05
done
if ((tries == 1000)); then
  echo "the workbench never showed its window and took its signals"; kill -KILL "$pid"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
code=$?
if [ "$code" -ne 0 ] || [ -s "$drive/errors" ]; then
  echo "exit code $code:"; cat "$drive/errors"; exit 1
fi
[ -f "$drive/DRONVIK/RIDIZIV.HLP" ] || { echo "first start installed no help file"; exit 1; }
echo "window smoke test passed"
