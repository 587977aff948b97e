#!/usr/bin/env bash
# Render the icon's hicolor PNGs from its SVG, the one drawing:
#   packaging/icons/hicolor/scalable/apps/ID.svg -> hicolor/NxN/apps/ID.png
# The PNGs are committed, so building and installing need no SVG renderer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
../../scripts/deps.sh icons

id=io.github.quimbleroo.Quimbleroo
for size in 16 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  png="hicolor/${size}x${size}/apps/$id.png"
  rsvg-convert -w "$size" -h "$size" "hicolor/scalable/apps/$id.svg" -o "$png"
  # The same pixels in fewer bytes: the page and its install load these.
  zopflipng -y --iterations=50 --filters=0me "$png" "$png" >/dev/null
done
