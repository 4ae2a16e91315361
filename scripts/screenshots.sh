#!/usr/bin/env bash
# Renders the main window and every feature page to PNG files without a
# display: starts the simulated game world with a demo account, lets the
# client log it in and run its automation for a while, and writes one picture
# of the window per page into the folder given (default: <build>/screenshots).
# A second set, in its sub-folder "no-game-data", shows the same account in a
# fresh data folder that holds no game data, as a newcomer may first meet it.
# WZ3_BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${WZ3_BUILD_DIR:-build}
out=$(realpath -m "${1:-$build/screenshots}")

scripts/setup.sh
if [ ! -x "$build/bin/wz3-screenshots" ]; then
  echo "screenshots: building the programs for the first time; this takes roughly" \
       "$(( 30 / $(nproc) + 1 )) minutes on $(nproc) cores"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target wz3-screenshots wz3-sim wz3-codec wz3-gamedata-gen
bin=$build/bin

work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The client's game data: the same generated set the simulated world plays.
mkdir -p "$work/data" "$work/logins"
"$bin/wz3-gamedata-gen" "$work/data" >/dev/null

# The world on ports of its choosing, at a morning hour when dungeons run; its
# login records go to $work/logins.
"$bin/wz3-sim" --game-port 0 --control-port 0 --demo-accounts 1 --start "2026-03-02 10:00:00" \
  --write-logins "$work/logins" --exit-with-parent >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
  grep -qx ready "$work/sim.out" 2>/dev/null && break
  sleep 0.1
done
grep -qx ready "$work/sim.out" || { echo "wz3-sim did not start" >&2; cat "$work/sim.out" >&2; exit 1; }

imports=()
for record in "$work"/logins/*.json; do imports+=(--import-login "$record"); done

rm -rf "$out"
# The codec peer's path is given alone, so blanks in the checkout's path stay in it.
codec="$(cd "$bin" && pwd)/wz3-codec"
QT_QPA_PLATFORM=offscreen "$bin/wz3-screenshots" --out "$out" \
  --data-dir "$work/data" --bridge-port 0 --codec-command "$codec" \
  "${imports[@]}"
mkdir -p "$work/fresh"
QT_QPA_PLATFORM=offscreen "$bin/wz3-screenshots" --out "$out/no-game-data" --settle-seconds 5 \
  --data-dir "$work/fresh" --bridge-port 0 --codec-command "$codec" \
  "${imports[@]}"
echo "screenshots in $out"
