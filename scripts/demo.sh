#!/usr/bin/env bash
# Runs the demo: the simulated game world and the client playing it.
#
#   scripts/demo.sh [--accounts N] [--start "YYYY-MM-DD HH:MM:SS"] [--folder DIR]
#
# Sets up and builds, starts wz3-sim with a demo world of N accounts (3 by
# default; --start sets the world's server clock, so that an evening event can
# be watched at any hour), and starts wz3 with the accounts captured from
# their game pages on the world's web side, as a player adds them: a headless
# Chromium with remote debugging opens the pages and wz3 reads them from it
# (--capture-browser), or, without Chromium, wz3 opens the page addresses
# itself (--capture-url). The login keys are kept, and wz3 logs every
# account in: its window when a display is available, else `wz3 --headless`,
# which shows the accounts' logs. The client fetches its game data from the
# world's content server (the version script, then the data resource, decoded
# by wz3-codec) before the accounts log in. Closing the window (or Ctrl+C)
# disconnects, saves and ends everything. The demo lives in DIR (--folder; a new folder
# under $TMPDIR by default); run the demo again with the same DIR and the
# stored accounts log in again with their kept keys.
# WZ3_BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

accounts=3
start=""
demo=""
while [ $# -gt 0 ]; do
  case "$1" in
    --accounts) accounts=${2:?--accounts needs a number}; shift 2 ;;
    --start) start=${2:?--start needs "YYYY-MM-DD HH:MM:SS"}; shift 2 ;;
    --folder) demo=${2:?--folder needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown argument: $1 (scripts/demo.sh --help lists them)" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
build=${WZ3_BUILD_DIR:-build}
if [ ! -x "$build/bin/wz3" ]; then
  # About 160 files to compile; a few seconds each.
  echo "demo: building wz3, wz3-codec and wz3-sim for the first time;" \
       "this takes roughly $(( 30 / $(nproc) + 1 )) minutes on $(nproc) cores (later runs" \
       "rebuild only what changed)"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target wz3 wz3-codec wz3-sim
bin=$build/bin

if [ -z "$demo" ]; then
  demo=$(mktemp -d "${TMPDIR:-/tmp}/wz3-demo.XXXXXX")
fi
mkdir -p "$demo/data" "$demo/logins"
demo=$(cd "$demo" && pwd)
sim_pid=""
browser_pid=""
finish() {
  for pid in $browser_pid $sim_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  echo "demo: the accounts (with their login keys), logs and world output are kept in $demo;"
  echo "demo: scripts/demo.sh --folder \"$demo\" runs this demo again"
}
trap finish EXIT

# A demo run again listens where the stored accounts know the world to be,
# and keeps the keys they stored.
port=0
first_record=$(ls "$demo"/logins/*.json 2>/dev/null | head -n 1 || true)
if [ -n "$first_record" ] && [ -f "$demo/data/data.o" ]; then
  port=$(sed -n 's/.*"serverPort":"\([0-9]*\)".*/\1/p' "$first_record")
  port=${port:-0}
fi

start_sim() {
  local sim_args=(--game-port "$1" --demo-accounts "$accounts" --write-logins "$demo/logins")
  [ -n "$start" ] && sim_args+=(--start "$start")
  "$bin/wz3-sim" "${sim_args[@]}" >"$demo/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    grep -qx ready "$demo/sim.out" && return 0
    kill -0 "$sim_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
if ! start_sim "$port"; then
  if [ "$port" != 0 ]; then
    echo "demo: port $port is taken; the world listens elsewhere and the accounts are imported again"
    port=0
    start_sim 0 || true
  fi
fi
if ! grep -qx ready "$demo/sim.out"; then
  cat "$demo/sim.out" >&2
  echo "demo: wz3-sim did not start" >&2
  exit 1
fi
echo "demo: wz3-sim runs the game world on 127.0.0.1:$(sed -n 's/^game-port //p' "$demo/sim.out")"
# The client keeps its game data at the versions the world's web side publishes.
game_page="http://127.0.0.1:$(sed -n 's/^web-port //p' "$demo/sim.out")/"
echo "demo: the game's page host and content server are at $game_page"

# Every account's game page, as a player opens the game in a browser.
mapfile -t pages < <(sed -n 's/^game-page [^ ]* //p' "$demo/sim.out")
records=${#pages[@]}
captures=()
if [ "$port" != 0 ]; then
  echo "demo: logging the $records stored accounts in again with their kept login keys"
elif chromium=$(command -v chromium || command -v chromium-browser); then
  # The browser's sandbox refuses to run as root.
  sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  rm -rf "$demo/browser"
  "$chromium" --headless=new --remote-debugging-port=0 --user-data-dir="$demo/browser" \
    --no-first-run --disable-gpu ${sandbox[@]+"${sandbox[@]}"} "${pages[0]}" \
    >"$demo/browser.out" 2>&1 &
  browser_pid=$!
  for _ in $(seq 100); do
    [ -s "$demo/browser/DevToolsActivePort" ] && break
    sleep 0.1
  done
  browser_port=$(head -n 1 "$demo/browser/DevToolsActivePort" 2>/dev/null || true)
  if [ -n "$browser_port" ]; then
    # Headless Chromium opens one page from its command line; the others
    # are new tabs asked for on its debugging port.
    for page in "${pages[@]:1}"; do
      exec 3<>"/dev/tcp/127.0.0.1/$browser_port"
      printf 'PUT /json/new?%s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$page" >&3
      # The answer's first line is enough: the browser keeps the connection.
      IFS= read -r -t 5 _ <&3 || true
      exec 3<&-
    done
    # The pages load their game frame meanwhile.
    sleep 2
    echo "demo: headless Chromium shows the $records game pages; wz3 captures their logins" \
         "from it (remote debugging port $browser_port)"
    captures=(--capture-browser "$browser_port")
  fi
fi
if [ "$port" = 0 ] && [ ${#captures[@]} -eq 0 ]; then
  echo "demo: no Chromium; wz3 captures the logins from the $records game page addresses"
  for page in "${pages[@]}"; do captures+=(--capture-url "$page"); done
fi
# The window when there is a display to show it on, headless otherwise.
mode=(--headless)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mode=()
  echo "demo: opening the wz3 window with $records accounts; closing it (or Ctrl+C) ends it"
else
  echo "demo: no display; starting wz3 --headless with $records accounts; their logs follow," \
       "each line after its account's name; Ctrl+C ends it"
fi
# Ctrl+C reaches every program of the demo; wz3 disconnects and saves first.
"$bin/wz3" "${mode[@]}" --data-dir "$demo/data" --bridge-port 0 --game-page "$game_page" \
  --login-all --save-key \
  ${captures[@]+"${captures[@]}"}
