#!/usr/bin/env bash
# Runs the demo: the simulated game world and the client logged in to it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

if [ ! -x build/bin/wz3 ] || [ ! -x build/bin/wz3-sim ]; then
  cat <<'MSG'
The demo is not playable yet: the client (wz3) and the simulated game world
(wz3-sim) arrive with the login work. When they do, this command starts
wz3-sim with a demo world and the client logged in to it (the window when a
display is available, headless otherwise). Until then it builds what exists
and runs the protocol benchmarks.
MSG
  exec build/bin/wz3_bench_protocol --benchmark_min_time=0.05
fi
exec scripts/run-demo.sh "$@"
