#!/usr/bin/env bash
# The one list of Debian 12 and 13 packages Quimbleroo needs, and the one place that
# installs them. The other scripts call it with the groups they need:
#   scripts/deps.sh build        compile and run the game
#   scripts/deps.sh build test   also build and run every test and benchmark
#   scripts/deps.sh web          build the browser version (scripts/web.sh)
#   scripts/deps.sh web-test     also test it in a headless browser
#   scripts/deps.sh win          build the Windows exe (scripts/win.sh)
#   scripts/deps.sh win-test     also test it under wine
#   scripts/deps.sh bench        load the machine for the latency bench (bench/latency/run.sh,
#                                which also takes build, test, web-test and win-test)
#   scripts/deps.sh voice        remake the voice clips (voice/make-voices.sh)
#   scripts/deps.sh icons        remake the icon's PNGs (packaging/icons/make-icons.sh)
#   scripts/deps.sh package      build the Debian package (scripts/package.sh; its
#                                Build-Depends are in debian/control)
# It does nothing (and fast) when all is there; as root it installs what is
# missing; otherwise it prints the apt-get line to run and fails.
set -euo pipefail

group_build=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libstb-dev           # stb_image decodes the window's icon
  fonts-motoya-l-cedar # the font the game draws with; it has Japanese glyphs
  python3-fonttools    # the build checks that font has every character the game draws
)
group_test=(
  libgtest-dev libgmock-dev          # googletest's binary packages
  xvfb xauth xdotool x11-utils       # tests drive a real window on a virtual X
  libx11-dev                         # ... and read back what it shows
  lame sox libsox-fmt-mp3            # make and inspect test clips (sox needs the plugin for mp3)
  python3                            # checks a kit's decoding and playing of a voice (tests/voice/)
  valgrind                           # the benchmark counts instructions
  libxtst-dev libxdamage-dev         # the latency bench presses through XTest and sees DAMAGE
  desktop-file-utils appstream       # checks of the desktop entry and metainfo
  dpkg-dev file                      # packaging checks
  unzip                              # ... and the release's zips listed
  fonts-dejavu-core                  # fonts without kana, for the game without a Japanese font
)
# Debian's emscripten compiles the game to WebAssembly; fonttools cuts the
# font down to the game's characters for the page; node-acorn reads the
# page's scripts to ship them without their comments (scripts/web.sh).
group_web=(cmake ninja-build emscripten binaryen fonttools fonts-motoya-l-cedar node-acorn)
group_web_test=(chromium firefox-esr webkit2gtk-driver xvfb xdotool pulseaudio) # driven from npm (package-lock.json); X and a null sound sink for them
# The browser tests run on Node with npm: Debian's (18 on Debian 12, 20 on 13)
# only where PATH has no node or no npm. A Node already there is left alone:
# Debian's nodejs conflicts with the other packagings of it (NodeSource's).
group_node=(nodejs npm)
# MinGW-w64 cross-builds the Windows exe; fonttools cuts the font linked into
# it; icoutils' icotool makes its icon.
group_win=(cmake ninja-build g++-mingw-w64-x86-64 fonttools fonts-motoya-l-cedar icoutils)
# The exe runs under wine (wine64 alone brings no wine loader without its
# recommends), on Xvfb, playing to a PulseAudio null sink.
group_win_test=(wine wine64 xvfb xauth xdotool x11-utils pulseaudio sox libsox-fmt-mp3)
# The latency bench loads every core, and drives and times its runs from Python.
group_bench=(stress-ng python3)
group_voice=(espeak-ng sox libsox-fmt-mp3 lame)
group_icons=(librsvg2-bin zopfli) # rsvg-convert, zopflipng
group_package=(debhelper dpkg-dev git xz-utils)

wanted=()
for group in "${@:-build}"; do
  case $group in
    build) wanted+=("${group_build[@]}") ;;
    test) wanted+=("${group_test[@]}") ;;
    web) wanted+=("${group_web[@]}") ;;
    web-test)
      wanted+=("${group_web[@]}" "${group_web_test[@]}")
      command -v node >/dev/null && command -v npm >/dev/null || wanted+=("${group_node[@]}")
      ;;
    win) wanted+=("${group_win[@]}") ;;
    win-test) wanted+=("${group_win[@]}" "${group_win_test[@]}") ;;
    bench) wanted+=("${group_bench[@]}") ;;
    voice) wanted+=("${group_voice[@]}") ;;
    icons) wanted+=("${group_icons[@]}") ;;
    package) wanted+=("${group_package[@]}") ;;
    *) echo "deps.sh: unknown group '$group' (build, test, web, web-test, win, win-test, bench, voice, icons, package)" >&2; exit 2 ;;
  esac
done

# One dpkg-query for all of them: a package counts as present only when it is
# fully installed ("ii"); unknown names print nothing, so they come out missing.
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null |
  awk '$1 == "ii" { print $2 }' || true)
missing=()
for pkg in "${wanted[@]}"; do
  grep -qxF -- "$pkg" <<<"$installed" || missing+=("$pkg")
done
# Drop duplicates (sox and lame are in several groups) but keep the order.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
((${#missing[@]} == 0)) && exit 0

install=(install -y --no-install-recommends "${missing[@]}")
if ((EUID != 0)); then
  echo "deps.sh: missing Debian packages; install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get ${install[*]}" >&2
  exit 1
fi
echo "deps.sh: installing ${missing[*]}" >&2
apt-get -q update
DEBIAN_FRONTEND=noninteractive apt-get -q "${install[@]}"
