#!/usr/bin/env bash
# Build (Release) and run the game: scripts/play.sh [game arguments...]
set -euo pipefail
# The game loads voice/*.mp3 relative to its working directory: run from the root.
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh build
# Configure only once; afterwards `cmake --build` re-runs CMake by itself when
# a CMakeLists.txt changes, so a second start costs only Ninja's check.
# A player needs no test framework, so a fresh tree leaves the tests out;
# scripts/test.sh switches them on in the same build directory.
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build build --target quimbleroo
exec build/app/quimbleroo "$@"
