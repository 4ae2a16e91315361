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
mkdir -p "$work/data"
"$bin/wz3-gamedata-gen" "$work/data" >/dev/null
# The codec peer's path is given alone, so blanks in the checkout's path stay in it.
codec="$(cd "$bin" && pwd)/wz3-codec"

# The world with ACCOUNTS demo accounts on ports of its choosing at the server
# time START, their login records in FOLDER/logins; `imports` names them.
# Further arguments go to wz3-sim.
start_world() {
  local accounts=$1 start=$2 folder=$3
  shift 3
  mkdir -p "$folder/logins"
  "$bin/wz3-sim" --game-port 0 --control-port 0 --demo-accounts "$accounts" --start "$start" \
    --write-logins "$folder/logins" --exit-with-parent "$@" >"$folder/sim.out" &
  sim_pid=$!
  for _ in $(seq 100); do
    grep -qx ready "$folder/sim.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -qx ready "$folder/sim.out" || { echo "wz3-sim did not start" >&2; cat "$folder/sim.out" >&2; exit 1; }
  imports=()
  for record in "$folder"/logins/*.json; do imports+=(--import-login "$record"); done
}
stop_world() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
# Renders into OUT with the data folder DATA; further arguments go to
# wz3-screenshots.
shoot() {
  local shots=$1 data=$2
  shift 2
  QT_QPA_PLATFORM=offscreen "$bin/wz3-screenshots" --out "$shots" "$@" \
    --data-dir "$data" --bridge-port 0 --codec-command "$codec" "${imports[@]}"
}

rm -rf "$out"
# Every page at a morning hour when dungeons run, and once more without game data.
start_world 1 "2026-03-02 10:00:00" "$work/morning"
shoot "$out" "$work/data"
mkdir -p "$work/fresh"
shoot "$out/no-game-data" "$work/fresh" --settle-seconds 5
stop_world
# A game update the client does not know: the world renames a member of the
# heartbeat's reply and of the dungeon's, and the debug page (26) lists what
# the handlers missed, into $out/drift.
mkdir -p "$work/drift/data"
cp "$work/data/local.o" "$work/data/localData.kqx" "$work/drift/data/"
cat >"$work/drift/update.txt" <<'UPDATE'
{"op":"rename","code":"0_2","member":"time","to":"serverTime"}
{"op":"rename","code":"22_2","member":"content.remains","to":"standing"}
UPDATE
start_world 1 "2026-03-02 10:00:00" "$work/drift" --script "$work/drift/update.txt"
shoot "$out/drift" "$work/drift/data" --page 26 --settle-seconds 30
stop_world
# The evening: two accounts of one server join the siege that opens at 21:00;
# the world boss page (15) is rendered during the fight into $out/evening.
start_world 2 "2026-03-02 20:59:40" "$work/evening"
mkdir -p "$work/evening/data"
cp "$work/data/local.o" "$work/data/localData.kqx" "$work/evening/data/"
shoot "$out/evening" "$work/evening/data" --page 15 --settle-seconds 60
stop_world
# The demon invasion from 17:00: the demon invasion page (21) with the
# world's summoners and their merit ranking, into $out/demons.
start_world 2 "2026-03-02 17:00:10" "$work/demons"
mkdir -p "$work/demons/data"
cp "$work/data/local.o" "$work/data/localData.kqx" "$work/demons/data/"
shoot "$out/demons" "$work/demons/data" --page 21 --settle-seconds 40
stop_world

# The day's contests, each in a world of its own: the bride raid (page 18)
# from 14:00, the palace contest (page 16) from its sign-up before 19:29 into
# its fight, the corps city war (page 17) from 21:39, the unrivalled campaign
# (page 20) at 20:00 and the single-lane defence (page 22) at 23:00, after
# the demon invasion's hours, while they run; the dragon hall ladder (page
# 11) among six accounts of one server, and the cross-server contest (page 8)
# from its hour, the dice board (page 8) in the morning while it is rolled,
# and the wooden-ox card game (page 7) in an idle afternoon hour, hand after
# hand. ACCOUNTS names how many accounts the world holds (default 1).
contest() {
  local name=$1 start=$2 page=$3 settle=$4
  shift 4
  start_world "${ACCOUNTS:-1}" "2026-03-02 $start" "$work/$name"
  mkdir -p "$work/$name/data"
  cp "$work/data/local.o" "$work/data/localData.kqx" "$work/$name/data/"
  shoot "$out/$name" "$work/$name/data" --page "$page" --settle-seconds "$settle" "$@"
  stop_world
}
contest palace 19:27:40 16 150 --set hczb.auto=1 --set hczb.autoApply=1
contest city-war 21:39:40 17 60 --set corpswar.auto=1
contest bride-raid 14:00:00 18 20 --set dwqq.auto=1
contest unrivalled 20:00:00 20 15 --set sgws.auto=1 --set sgws.attime=20 --set sgws.check3=1
contest gates 10:00:00 8 20 --set CG.auto=1
contest single-lane 23:00:00 22 12 --set YFDG.auto=1 --set YFDG.attime=23 --set 'YFDG.buff_list=[0,3]'
ACCOUNTS=6 contest ladder 10:00:00 11 20 --set jzld.auto=1 --set jzld.recover=1 --set jzld.pos=2
contest arena 13:00:00 8 20 --set kfjz.auto=1 --set kfjz.attime=13
contest wooden-ox 14:10:00 7 20 --set qiangbing.auto=1 --set 'qiangbing.list=[2]' \
  --set dndf.auto=0 --set dwqq.auto=0
echo "screenshots in $out"
