#!/usr/bin/env bash
# Installs what the build and the tests need, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors), and runs the whole suite (UI tests inside a
# virtual X server). Extra arguments go to ctest.
#
# --release builds build/release instead (Release, warnings as errors, no sanitizers: what
# scripts/run.sh builds and a user runs) and runs the same ctest arguments there, e.g.
# `bash scripts/test.sh --release -L ui`: timing that only optimised code shows is caught there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build/test"
config=(-DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON -DCV_WERROR=ON)
if [[ "${1:-}" == "--release" ]]; then
  shift
  build="$here/build/release"
  config=(-DCMAKE_BUILD_TYPE=Release -DCV_SANITIZE=OFF -DCV_WERROR=ON)
fi
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$build" "${config[@]}"
cd "$build"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$(nproc)" "$@"
