#!/usr/bin/env bash
# The Windows program, cross-built with Debian's MinGW-w64 (x86_64; it also
# runs on Windows on ARM): scripts/win.sh builds build-win/quimbleroo.exe and
# build-win/quimbleroo-windows.zip, which holds in a folder quimbleroo/ the
# exe, its voices, a README.txt for the player, the game's licence and the
# licence of the font linked into it. A player unzips it anywhere and
# double-clicks quimbleroo.exe. The zip's bytes are the same on any machine
# (scripts/reproducible-zip.py); scripts/release.sh names it by the version.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/deps.sh win

out=build-win
# CMake only once; Ninja afterwards.
if [[ ! -f $out/CMakeCache.txt ]]; then
  cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# decode_voice.exe, the kit's test program and the stand-in XInput DLL are
# for the exe's tests (tests/windows/), latency_floor_waveout.exe for the
# latency bench (bench/latency/): none is for players.
cmake --build "$out" --target quimbleroo decode_voice quimbleroo_win32_kit_test xinput_stand_in latency_floor_waveout
cp "$out/app/quimbleroo.exe" "$out/quimbleroo.exe"

# Only Windows' own DLLs: a MinGW runtime DLL would be missing on a player's machine.
imports=$(x86_64-w64-mingw32-objdump -p "$out/quimbleroo.exe" | awk '/DLL Name:/ { print $3 }' | LC_ALL=C sort -f)
unexpected=$(grep -viE '^(gdi32|kernel32|msacm32|msvcrt|user32|winmm)\.dll$' <<<"$imports" || true)
if [[ -n $unexpected ]]; then
  echo "win.sh: the exe needs DLLs Windows does not have: $unexpected" >&2
  exit 1
fi

zip_dir=$out/zip/quimbleroo
rm -rf "$out/zip" "$out/quimbleroo-windows.zip"
mkdir -p "$zip_dir/voice"
cp "$out/quimbleroo.exe" "$zip_dir/"
cp voice/heya.mp3 voice/hoouuuuuuuu.mp3 "$zip_dir/voice/"
cp "$out/README.txt" "$zip_dir/README.txt" # made by CMake, at this version
cp LICENSE "$zip_dir/LICENSE.txt"
# The licence of the font linked into the exe.
cmake -DLICENCE="$zip_dir/FONT-LICENSE.txt" -P cmake/GameFont.cmake
scripts/reproducible-zip.py "$out/quimbleroo-windows.zip" "$out/zip"
echo "win.sh: $out/quimbleroo.exe ($(stat -c %s "$out/quimbleroo.exe") bytes); $out/quimbleroo-windows.zip holds it with its voices, README and licences" >&2
