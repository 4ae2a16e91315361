#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, then runs each
# target for SECONDS (default 60) on its corpus: the seeds the program's own
# builders write, what earlier runs kept, and fuzz/regressions/<target>
# (inputs that once made a target fail; they stay and are run every time).
# A failing target fails the run; its input is left in <build>/crashes.
#
#   scripts/fuzz.sh [SECONDS]
#   FUZZ_BUILD_DIR (default build-fuzz), FUZZ_CXX (default clang++-14 or clang++)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

seconds=${1:-60}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for candidate in clang++-14 clang++; do
    if command -v "$candidate" >/dev/null; then cxx=$candidate; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz.sh: no clang++ (scripts/setup.sh installs it)" >&2
  exit 1
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Line tables are enough for the stack of a failing input.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DWZ3_FUZZ=ON -DWZ3_ENABLE_GUI=OFF -DWZ3_ENABLE_TESTS=OFF -DWZ3_ENABLE_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target wz3_fuzz

rm -rf "$dir/seeds"
"$dir/bin/wz3-fuzz-seeds" "$dir/seeds"
mkdir -p "$dir/crashes" "$dir/logs"

# Runs one target on its corpus; prints its line, or its log's end when it fails.
fuzz_one() {
  local target=$1 name=${1##*/fuzz_}
  local corpus=("$dir/corpus/$name" "$dir/seeds/$name")
  mkdir -p "${corpus[0]}" "${corpus[1]}"
  [ -d "fuzz/regressions/$name" ] && corpus+=("fuzz/regressions/$name")
  local log="$dir/logs/$name.log"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$dir/crashes/$name-" "${corpus[@]}" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf 'fuzz %-14s %10s executions in %s s\n' "$name" "${runs:-?}" "$seconds"
  else
    tail -n 60 "$log" >&2
    echo "fuzz $name: FAILED (log $log, input in $dir/crashes)" >&2
    return 1
  fi
}

# One target per core at a time.
failed=()
running=()
names=()
for target in "$dir"/bin/fuzz_*; do
  if [ ${#running[@]} -ge "$(nproc)" ]; then
    wait "${running[0]}" || failed+=("${names[0]}")
    running=("${running[@]:1}") names=("${names[@]:1}")
  fi
  fuzz_one "$target" &
  running+=($!) names+=("${target##*/fuzz_}")
done
for i in "${!running[@]}"; do
  wait "${running[$i]}" || failed+=("${names[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failing targets: ${failed[*]}" >&2
  exit 1
fi
