#!/usr/bin/env bash
# Installs what the app needs, builds it and starts it on its bundled content.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=OFF
exec "$here/build/release/bundle/corvella" "$@"
