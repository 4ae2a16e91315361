#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a plain build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer; then runs every fuzz
# target briefly, so that an input that once failed fails the run again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
# ccache keeps its cache in the user's cache folder, outside the checkout, so a
# second run rebuilds only what changed, also from a checkout in another place.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
# Line tables are all a failing test's stack needs; full debug information
# would double the time of a first build.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g1")
# The end-to-end tests spend most of their time waiting on the programs they
# start, so twice as many run at once as there are cores.
test_jobs=$((jobs * 2))
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "${line_tables[@]}" "$@"
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$test_jobs")
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DWZ3_SANITIZE=ON -DWZ3_ENABLE_BENCH=OFF

# Long enough to replay the corpus and look a little further.
scripts/fuzz.sh 10
