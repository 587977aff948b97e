#!/usr/bin/env bash
# The Windows kit's MP3 decoding of one of the game's voices, under wine
# (decode_voice.exe, built with the exe): decode_test.sh VOICE.mp3. It is to
# be the sound alone, from its first sample to its last, without the
# encoder's gap that Windows' MP3 codec keeps (tests/voice/decoded_voice.py).
# Set by tests/windows/CMakeLists.txt: DECODE_VOICE_EXE, and what run_exe.sh needs.
set -euo pipefail
voice=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$voice" "$tmp/voice.mp3"
# Files named relative to the working folder, which wine finds on its drive
# for the root; no display and no sound server are needed.
format=$(cd "$tmp" && unset DISPLAY && NO_SOUND_SERVER=1 "$here/run_exe.sh" "$DECODE_VOICE_EXE" voice.mp3 decoded.raw)
read -r channels rate <<<"${format//$'\r'/}"
"$here/../voice/decoded_voice.py" "$tmp/decoded.raw" "$channels" "$rate" "$voice"
