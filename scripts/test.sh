#!/usr/bin/env bash
# Build everything and run every test through CTest, twice: a Release build,
# then the same suite built with AddressSanitizer, LeakSanitizer and UBSan.
# The browser build's tests (label web) and the Windows exe's (label windows)
# run in the first only: they test the site and the exe, which the sanitizers
# do not build; so does the test that makes two releases of HEAD with
# scripts/release.sh (label release) and compares them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh build test web-test win-test package
jobs=$(nproc)

# The browser tests drive Chromium with playwright-core, pinned in
# package-lock.json; npm installs it again only when the lock is newer than
# what node_modules/ holds.
# Their drivers run on Node 18 or later, with npm: Debian 12's nodejs is 18,
# Debian 13's 20; deps.sh installs them where PATH has no node or no npm.
if ! command -v npm >/dev/null || ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) < 18 ? 1 : 0)'; then
  echo "test.sh: the browser tests need Node 18 or later, with npm, on PATH" >&2
  exit 1
fi
if [[ ! node_modules/.package-lock.json -nt package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
# The site they load, in build-web/site/, and the browser kit's probe
# beside it (Debian's emscripten finds its modules only through NODE_PATH).
scripts/web.sh build
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} cmake --build build-web --target quimbleroo_web_kit_probe
# The Windows exe they run under wine, build-win/quimbleroo.exe.
scripts/win.sh

# --no-tests=error: a suite that found no test has not passed.
run_suite() { ctest --test-dir "$1" --output-on-failure --no-tests=error -j"$jobs" "${@:2}"; }

# --- Release build: the build the game ships as (shared with scripts/play.sh).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build build
run_suite build

# --- Sanitizer build: the whole suite again, any report fails the run.
# Tests labelled "valgrind" are left out: valgrind cannot run ASan binaries;
# and so are those labelled "web", "windows" and "release", which run no
# binary of this build.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUIMBLEROO_SANITIZE=ON
cmake --build build-asan
ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  run_suite build-asan -LE '^(valgrind|web|windows|release)$'
