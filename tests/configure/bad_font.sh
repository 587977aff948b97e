#!/usr/bin/env bash
# Configures the desktop build with fonts that will not do, one scratch build
# folder each: every configuration fails, naming the file and why, and saying
# what to install or give instead.
#   bad_font.sh CMAKE SOURCE SCRATCH
set -euo pipefail
cmake=$1 source=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/files/a-folder.ttf"
printf 'Motoya L Cedar\n' >"$scratch/files/text.ttf"
failures=0

# <case> <font file> <what the message says of it>
refused() {
  local name=$1 font=$2 why=$3 output
  if output=$("$cmake" -S "$source" -B "$scratch/$name" -DBUILD_TESTING=OFF \
    -DQUIMBLEROO_FONT_FILE="$font" 2>&1); then
    echo "bad_font: $name: configured with $font" >&2
    failures=$((failures + 1))
    return
  fi
  # CMake wraps a long message; the words are checked with the lines joined.
  output=$(tr -s ' \n' ' ' <<<"$output")
  for words in "$font" "$why" "fonts-motoya-l-cedar" "-DQUIMBLEROO_FONT_FILE="; do
    if ! grep -qF -- "$words" <<<"$output"; then
      echo "bad_font: $name: the message lacks '$words':" >&2
      echo "$output" >&2
      failures=$((failures + 1))
    fi
  done
}

refused missing "$scratch/files/MTLc3m.ttf" "is not there"
refused folder "$scratch/files/a-folder.ttf" "is not there"
refused not_a_font "$scratch/files/text.ttf" "it is not a font"
# fonts-dejavu-core: Latin, Greek and Cyrillic, but no kana.
refused without_kana /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "it lacks U+FF3C"
exit $((failures > 0))
