#!/usr/bin/env bash
# Check an installed tree of the game, as a DESTDIR install or the unpacked
# Debian package lays it out:
#   check-tree.sh ROOT PREFIX VERSION [FILES]
# ROOT is the staging folder, PREFIX the install prefix inside it, FILES the
# list of every file relative to the prefix (default installed-files.txt).
set -euo pipefail
root=$1 prefix=$2 version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
files=${4:-$here/installed-files.txt}
id=io.github.quimbleroo.Quimbleroo
fail() { echo "check-tree: $*" >&2; exit 1; }
export LC_ALL=C # one sort order on both sides of the comparison

# Every file in its place (FILES, relative to the prefix), and no other.
if ! diff -u <(sed "s|^|$prefix/|" "$files" | sort) \
  <(cd "$root" && find . ! -type d | sed 's|^\.||' | sort); then
  fail "the files under $root differ from $(basename "$files") (- expected, + installed)"
fi

desktop=$root$prefix/share/applications/$id.desktop
# The validators: any remark from desktop-file-validate counts; appstreamcli
# validate-tree checks the metainfo and that its launchable names this entry,
# and any warning or error of it fails (its pedantic hints and notes are
# shown: the component's id has capitals, as the desktop entry's name has,
# and AppStream 0.16 does not know <developer>, which 1.0 asks for).
remarks=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $remarks"
[[ -z $remarks ]] || fail "desktop-file-validate: $remarks"
appstream=$(appstreamcli validate-tree --pedantic --no-net "$root" 2>&1) || fail "appstreamcli validate-tree failed: $appstream"
echo "$appstream"
! grep -E '^[EW]: ' <<<"$appstream" || fail "appstreamcli validate-tree warns"

# What the menu entry starts: the program, in games/ as a game in Debian,
# which finds its voices in the data folder installed with it from whatever
# folder it starts in. Its window's class is the program's name.
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ -z $(key Path) ]] || fail "Path=$(key Path): the game needs no working folder of its own"
[[ -x $root$prefix/games/$(key Exec) ]] || fail "Exec=$(key Exec) is not an executable in $prefix/games"
file -b "$root$prefix/games/$(key Exec)" | grep -q '^ELF 64-bit .* executable' || fail "Exec=$(key Exec) is no ELF program"
[[ $(key StartupWMClass) == "$(key Exec)" ]] || fail "StartupWMClass=$(key StartupWMClass), not the program's name $(key Exec)"
for clip in heya hoouuuuuuuu; do
  [[ -s $root$prefix/share/games/quimbleroo/voice/$clip.mp3 ]] || fail "no voice/$clip.mp3 in $prefix/share/games/quimbleroo"
done

# The icon the entry names, each PNG as large as its folder says.
[[ $(key Icon) == "$id" ]] || fail "Icon=$(key Icon), not $id"
for png in "$root$prefix"/share/icons/hicolor/*/apps/"$id.png"; do
  size=$(basename "$(dirname "$(dirname "$png")")") # NxN
  file -b "$png" | grep -q "^PNG image data, ${size/x/ x }," || fail "$png is not a ${size} PNG: $(file -b "$png")"
done

# The newest release in the metainfo is the version being installed, and its
# screenshots are those at that version's tag.
metainfo=$root$prefix/share/metainfo/$id.metainfo.xml
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the metainfo's newest release is '$newest', the project's version $version"
while read -r url; do
  [[ $url == https://raw.githubusercontent.com/quimbleroo/quimbleroo/v$version/docs/* ]] ||
    fail "a screenshot at $url, not at the tag v$version"
done < <(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's/.*>//')
# Every release says what it brought.
awk '/<release / { open = 1; noted = 0 } open && /<description>/ { noted = 1 }
  /<\/release>|<release [^>]*\/>/ { if (open && !noted) bare++; open = 0 } END { exit bare > 0 }' "$metainfo" ||
  fail "a <release> in the metainfo has no notes"
echo "check-tree: $root$prefix is complete"
