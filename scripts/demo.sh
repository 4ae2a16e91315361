#!/usr/bin/env bash
# Runs the demo: the simulated game world and the client playing it.
#
#   scripts/demo.sh [--accounts N] [--start "YYYY-MM-DD HH:MM:SS"]
#
# Sets up and builds, starts wz3-sim with a demo world of N accounts (3 by
# default; --start sets the world's server clock, so that an evening event can
# be watched at any hour), imports the accounts' login records into a fresh
# data folder, and starts wz3 logging every account in: its window when a
# display is available, else `wz3 --headless`, which shows the log. Closing
# the window (or Ctrl+C) disconnects, saves and ends everything.
# WZ3_BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

accounts=3
start=""
while [ $# -gt 0 ]; do
  case "$1" in
    --accounts) accounts=${2:?--accounts needs a number}; shift 2 ;;
    --start) start=${2:?--start needs "YYYY-MM-DD HH:MM:SS"}; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown argument: $1" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
build=${WZ3_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target wz3 wz3-codec wz3-sim wz3-gamedata-gen
bin=$build/bin

demo=$(mktemp -d "${TMPDIR:-/tmp}/wz3-demo.XXXXXX")
mkdir -p "$demo/data"
sim_pid=""
finish() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  echo "demo: the accounts, logs and world output are kept in $demo"
}
trap finish EXIT

# The game data the client would fetch from the game's content server.
"$bin/wz3-gamedata-gen" "$demo/data" >/dev/null

sim_args=(--game-port 0 --demo-accounts "$accounts" --write-logins "$demo/logins")
[ -n "$start" ] && sim_args+=(--start "$start")
"$bin/wz3-sim" "${sim_args[@]}" >"$demo/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  grep -qx ready "$demo/sim.out" && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    cat "$demo/sim.out" >&2
    echo "demo: wz3-sim did not start" >&2
    exit 1
  fi
  sleep 0.1
done
grep -qx ready "$demo/sim.out" || { echo "demo: wz3-sim did not get ready" >&2; exit 1; }
echo "demo: wz3-sim runs the game world on 127.0.0.1:$(sed -n 's/^game-port //p' "$demo/sim.out")"

imports=()
records=0
for record in "$demo"/logins/*.json; do
  imports+=(--import-login "$record")
  records=$((records + 1))
done
# The window when there is a display to show it on, headless otherwise.
mode=(--headless)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mode=()
  echo "demo: opening the wz3 window with $records accounts; closing it (or Ctrl+C) ends it"
else
  echo "demo: no display; starting wz3 --headless with $records accounts; Ctrl+C ends it"
fi
# Ctrl+C reaches every program of the demo; wz3 disconnects and saves first.
"$bin/wz3" "${mode[@]}" --data-dir "$demo/data" --bridge-port 0 --login-all "${imports[@]}"
