#!/usr/bin/env bash
# Configures and builds into ./build (or $ZOK_BUILD_DIR). Arguments are CMake
# options (-DNAME=VALUE ...): they configure a new tree and are applied to an
# existing one as well.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${ZOK_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ "$#" -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" "$@"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
