#!/usr/bin/env bash
# The browser benchmark: the built site against a floor page (the same canvas,
# cleared on every animation frame) in headless Chromium, driven by
# playwright-core. Prints page weight, time to the first contentful paint
# and to the first title frame, main-thread time per frame in the Title,
# Ready and landed scenes, and JS heap growth over 10 000 frames. Takes
# about four minutes.
#
#   bench/web/run.sh [--runs 15] [--frames 600] [--soak 10000] [--start-only]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

scripts/deps.sh web-test
scripts/web.sh build >&2
[[ -d node_modules/playwright-core ]] || npm ci --no-audit --no-fund >&2
exec node bench/web/run.mjs --site build-web/site "$@"
