#!/usr/bin/env bash
# The workbench in a real window: it starts, runs, and ends cleanly when told to stop.
set -u
binary=$1
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
DRONVIK_C="$drive" SDL_AUDIODRIVER=dummy "$binary" 2>"$drive/errors" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the workbench ended by itself:"; cat "$drive/errors"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
code=$?
if [ "$code" -ne 0 ] || [ -s "$drive/errors" ]; then
  echo "exit code $code:"; cat "$drive/errors"; exit 1
fi
[ -f "$drive/DRONVIK/RIDIZIV.HLP" ] || { echo "first start installed no help file"; exit 1; }
echo "window smoke test passed"
