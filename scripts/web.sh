#!/usr/bin/env bash
# The browser version: scripts/web.sh builds the site into build-web/site/ and
# serves it on http://127.0.0.1:8000/; scripts/web.sh build only builds.
# The site is static: any static file server or host serves it, and
# build-web/quimbleroo-web.zip holds it with index.html at its root, with a
# README.txt for the player and the game's licence beside it (the font's is
# in font/). The zip's bytes are the same on any machine
# (scripts/reproducible-zip.py); scripts/release.sh names it by the version.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${1:-serve}
[[ $mode == build || $mode == serve ]] || { echo "usage: scripts/web.sh [build]" >&2; exit 2; }
scripts/deps.sh web
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

out=build-web
site=$out/site
font=/usr/share/fonts/truetype/motoya-l-cedar/MTLc3m.ttf
icons=packaging/icons/hicolor

# --- The game, compiled to WebAssembly (CMake only once; Ninja afterwards).
if [[ ! -f $out/CMakeCache.txt ]]; then
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
fi
cmake --build "$out" --target quimbleroo

# --- The site around it.
mkdir -p "$site/font" "$site/voice" "$site/icons"
node scripts/page-style-hash.cjs platform/web/index.html platform/web/boot.js
cp platform/web/{index.html,manifest.webmanifest} "$site/"
# The page's own scripts without their comments (the tree keeps them). The
# kit goes into the site at the head of the game's script, whose code calls
# it once it runs: a script of its own, one more before the first frame,
# held that frame back 3 to 5 ms in Chromium. $out/kit.js keeps it apart for
# the kit's own tests.
node scripts/js-without-comments.cjs platform/web/boot.js "$site/boot.js"
node scripts/js-without-comments.cjs platform/web/kit.js "$out/kit.js"
{ cat "$out/kit.js"; echo; cat "$out/app/quimbleroo.js"; } >"$site/quimbleroo.js"
cp "$out/app/quimbleroo.wasm" "$site/"
rm -f "$site/kit.js" # an older build's
cp voice/heya.mp3 voice/hoouuuuuuuu.mp3 "$site/voice/"
cp "$icons/32x32/apps/io.github.quimbleroo.Quimbleroo.png" "$site/icons/icon-32.png"
cp "$icons/256x256/apps/io.github.quimbleroo.Quimbleroo.png" "$site/icons/icon-256.png"
# The font cut to the characters the game draws, by the same CMake piece
# that makes the Windows exe's (cmake/GameFont.cmake). It is Apache-2.0; its
# licence goes with it.
if [[ ! $site/font/quimbleroo.woff -nt $font || ! $site/font/quimbleroo.woff -nt cmake/game_font.py ||
  ! $site/font/quimbleroo.woff -nt cmake/GameFont.cmake ]]; then
  cmake -DOUTPUT="$site/font/quimbleroo.woff" -DFLAVOR=woff -P cmake/GameFont.cmake
fi
cmake -DLICENCE="$site/font/LICENSE" -P cmake/GameFont.cmake

# A page opened from a file (the zip unpacked, index.html double-clicked) may
# fetch nothing: the files its scripts read come to it in classic scripts
# that carry them, base64 in a call to boot.js (carried/<path>.js). Its
# images it loads as they are.
rm -rf "$site/carried"
for carried in quimbleroo.wasm font/quimbleroo.woff voice/heya.mp3 voice/hoouuuuuuuu.mp3; do
  mkdir -p "$(dirname "$site/carried/$carried")"
  printf '// %s, for a page opened from a file (boot.js).\nquimblerooCarried("%s", "%s");\n' \
    "$carried" "$carried" "$(base64 -w0 "$site/$carried")" >"$site/carried/$carried.js"
done

# The service worker keeps every file of this build (but the carriers, which
# a page from a web server never reads), under a cache named by
# the build's hash, so a new build replaces the old cache.
files=$(cd "$site" && find . -type f ! -name sw.js ! -name '*.zip' ! -path './carried/*' | sed 's#^\./##' | LC_ALL=C sort)
build=$( (cd "$site" && cat $files) | cat - platform/web/sw.js | sha256sum | cut -c1-16)
list=$(printf '"./",'; printf '"%s",' $files)
sed -e "s/@BUILD@/$build/" -e "s#@FILES@#${list%,}#" platform/web/sw.js >"$site/sw.js"

# The zip holds the site as it is, but for its page: a page opened from a
# file cannot fetch, so the preloads of what boot.js fetches on a web
# server's page (marked data-served-only) would only fail there. README.txt
# (made by CMake, at this version) and LICENSE.txt are the zip's, not the
# site's: a served page never reads them.
rm -rf "$out/zip" "$out/quimbleroo-web.zip"
sed -E '/<link [^>]*data-served-only/d' "$site/index.html" >"$out/zip-index.html"
scripts/reproducible-zip.py "$out/quimbleroo-web.zip" "$site" index.html="$out/zip-index.html" \
  README.txt="$out/README.txt" LICENSE.txt=LICENSE
rm "$out/zip-index.html"
echo "web.sh: the site is in $site/ (build $build); $out/quimbleroo-web.zip holds it" >&2

if [[ $mode == serve ]]; then
  echo "Quimbleroo: http://127.0.0.1:8000/ (Ctrl+C stops)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
fi
