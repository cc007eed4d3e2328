#!/usr/bin/env bash
# Times a CI run: a fresh build folder configured as scripts/test.sh does, then the suite.
# Prints the configure-and-build time and the test time separately. For a two-core figure:
#   taskset -c 0,1 bash scripts/ci-time.sh
# Usage: ci-time.sh [BUILD_DIR] (default build/ci-time; it is deleted first). Set
# CV_CI_TIME_NO_CCACHE=1 to time without the compiler cache (a fresh CI machine has none).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build/ci-time}
bash "$here/scripts/install-deps.sh"
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
jobs=$(nproc)
ccache_opt=()
if [ "${CV_CI_TIME_NO_CCACHE:-0}" = 1 ]; then ccache_opt=(-DCV_CCACHE=OFF); fi

t0=$(date +%s.%N)
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON -DCV_WERROR=ON \
  "${ccache_opt[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs"
t1=$(date +%s.%N)
status=0
(
  cd "$dir"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$jobs"
) || status=$?
t2=$(date +%s.%N)

awk -v a="$t0" -v b="$t1" -v c="$t2" -v j="$jobs" 'BEGIN {
  printf "cores: %d\nconfigure+build: %.0f s\ntest: %.0f s\ntotal: %.0f s\n", j, b - a, c - b, c - a }'
exit $status
