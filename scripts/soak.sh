#!/usr/bin/env bash
# Soaks the program: wz3-sim and `wz3 --headless` with ACCOUNTS demo accounts
# (20 by default) for HOURS hours of server time (6 by default), both on a
# faster clock, with faults injected on a schedule (dropped connections, a
# killed and a stalled codec peer, a full disk for the store's saves, a
# restart of the world, a crash of the client). Prints one summary table and
# exits 0 when every account is logged in at the end and data.o kept every
# account, setting, log and day statistic, the statistics agreeing with the
# world's record. docs/soak.md explains the table.
#
#   scripts/soak.sh [ACCOUNTS] [HOURS] [wz3-soak options, e.g. --scale N]
#
# WZ3_BUILD_DIR names the build folder (default: build); the work folder
# (logs, data, the world's ledger) is kept and named in the table.
set -euo pipefail
cd "$(dirname "$0")/.."

accounts=${1:-20}
hours=${2:-6}
shift $(( $# > 2 ? 2 : $# ))
build=${WZ3_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target wz3 wz3-codec wz3-sim wz3-soak
exec "$build/bin/wz3-soak" --accounts "$accounts" --hours "$hours" "$@"
