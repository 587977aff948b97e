#!/usr/bin/env bash
# Build the Debian package with CPack and check it: its fields and Depends,
# the owners and modes of its contents, then the unpacked tree as a whole.
#   deb.sh CPACK BUILD OUT VERSION
set -euo pipefail
cpack=$1 build=$2 out=$3 version=$4
here=$(dirname "${BASH_SOURCE[0]}")
fail() { echo "deb: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" ||
  { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$out/quimbleroo_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$out")"

for field in Package=quimbleroo Version="$version" Section=games; do
  value=$(dpkg-deb -f "$deb" "${field%%=*}")
  [[ $value == "${field#*=}" ]] || fail "${field%%=*}: '$value', not '${field#*=}'"
done

# Depends, one alternative list a line with versions dropped: the SDL
# libraries from dpkg-shlibdeps, and a font that draws every glyph.
depends=$(dpkg-deb -f "$deb" Depends)
listed=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for wanted in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 "fonts-motoya-l-cedar | fonts-vlgothic"; do
  grep -qxF -- "$wanted" <<<"$listed" || fail "Depends lacks '$wanted': $depends"
done

# Contents owned by root, the program executable, the rest plain readable files.
while read -r mode owner _ _ _ path; do
  case $mode in
    d*) want=drwxr-xr-x ;;
    *) [[ $path == ./usr/bin/* ]] && want=-rwxr-xr-x || want=-rw-r--r-- ;;
  esac
  [[ $owner == root/root && $mode == "$want" ]] || fail "$path is $mode $owner, not $want root/root"
done < <(dpkg-deb -c "$deb")

dpkg-deb -x "$deb" "$out/root"
"$here/check-tree.sh" "$out/root" /usr "$version"
