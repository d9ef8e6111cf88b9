#!/usr/bin/env bash
# Builds and runs the whole test suite: ./test.sh [--sanitize]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/ensure-packages.sh" cmake ninja-build g++ libgtest-dev libvterm-dev pkg-config tmux screen ncurses-term acl mandoc man-db python3
dir="$here/build-test"
flags=(-DKOVRA_WERROR=ON -DKOVRA_CHECKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-asan"
  flags=(-DKOVRA_WERROR=ON -DKOVRA_CHECKS=ON -DKOVRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S "$here" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
ninja -C "$dir"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
