#!/usr/bin/env bash
# Check the Debian package that debian/ builds (dpkg-buildpackage; run by
# scripts/fresh-debian.sh): its fields and Depends, the owners and modes of its
# contents, then the unpacked tree as a whole.
#   deb.sh DEB VERSION
set -euo pipefail
deb=$1 version=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "deb: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for field in Package=quimbleroo Version="$version" Section=games; do
  value=$(dpkg-deb -f "$deb" "${field%%=*}")
  [[ $value == "${field#*=}" ]] || fail "${field%%=*}: '$value', not '${field#*=}'"
done

# Depends, one alternative list a line with versions dropped: the SDL
# libraries from dpkg-shlibdeps, and the font the program opens by its path;
# no fontconfig, which it does not use.
depends=$(dpkg-deb -f "$deb" Depends)
listed=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for wanted in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 fonts-motoya-l-cedar; do
  grep -qxF -- "$wanted" <<<"$listed" || fail "Depends lacks '$wanted': $depends"
done
if grep -q fontconfig <<<"$depends"; then fail "Depends has fontconfig: $depends"; fi

# Contents owned by root, the program executable, the rest plain readable files.
while read -r mode owner _ _ _ path; do
  case $mode in
    d*) want=drwxr-xr-x ;;
    *) [[ $path == ./usr/games/* ]] && want=-rwxr-xr-x || want=-rw-r--r-- ;;
  esac
  [[ $owner == root/root && $mode == "$want" ]] || fail "$path is $mode $owner, not $want root/root"
done < <(dpkg-deb -c "$deb")

# What `cmake --install` lays out, as Debian ships it: the copyright file and
# the changelog in place of LICENSE, the manual page and the README compressed.
sed -e '\|^share/doc/quimbleroo/LICENSE$|d' -e 's|^share/man/.*\.6$|&.gz|' \
  -e 's|^share/doc/quimbleroo/README\.md$|&.gz|' "$here/installed-files.txt" >"$out/files"
printf '%s\n' share/doc/quimbleroo/copyright share/doc/quimbleroo/changelog.Debian.gz >>"$out/files"
dpkg-deb -x "$deb" "$out/root"
"$here/check-tree.sh" "$out/root" /usr "${version%-*}" "$out/files" # the upstream version
