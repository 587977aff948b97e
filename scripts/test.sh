#!/usr/bin/env bash
# Build everything and run every test through CTest, twice: a Release build,
# then the same suite built with AddressSanitizer, LeakSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh build test
jobs=$(nproc)

# --no-tests=error: a suite that found no test has not passed.
run_suite() { ctest --test-dir "$1" --output-on-failure --no-tests=error -j"$jobs" "${@:2}"; }

# --- Release build: the build the game ships as (shared with scripts/play.sh).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build build
run_suite build

# --- Sanitizer build: the whole suite again, any report fails the run.
# Tests labelled "valgrind" are left out: valgrind cannot run ASan binaries.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUIMBLEROO_SANITIZE=ON
cmake --build build-asan
ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  run_suite build-asan -LE '^valgrind$'
