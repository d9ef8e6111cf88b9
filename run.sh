#!/usr/bin/env bash
# Builds Kovra if needed and starts it: ./run.sh [switches] [file ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/ensure-packages.sh" cmake ninja-build g++
if [ ! -f "$here/build/build.ninja" ]; then
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_TESTS=OFF >/dev/null
fi
ninja -C "$here/build" kovra >/dev/null
exec "$here/build/kovra" "$@"
