#!/usr/bin/env bash
# scripts/release.sh twice, as two machines would make a release of the same
# commit: from two clones of HEAD at different paths (one of them long), one
# after the other, with other umasks, time zones and numbers of cores. The
# two dist/ must be the same, byte for byte. Then the first one is checked:
# its SHA256SUMS, and what each file holds.
#   release_test.sh SOURCE WORK VERSION
set -euo pipefail
source=$1 work=$2 version=$3
fail() { echo "not ok - $*" >&2; exit 1; }
ok() { echo "ok - $*"; }
export LC_ALL=C

git -C "$source" rev-parse -q --verify HEAD >/dev/null || { echo "skipped: $source is no git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
commit=$(git -C "$source" rev-parse HEAD)
first=$work/one/quimbleroo
second=$work/two/a-folder-whose-name-is-long-to-tell-paths-apart/and-deeper-still/quimbleroo
# release CLONE UMASK TZ CORES: a clone of HEAD, and its release in CLONE/dist.
release() {
  local clone=$1 mask=$2 zone=$3 cores=$4
  git clone -q --no-hardlinks "$source" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  (cd "$clone" && umask "$mask" && TZ=$zone taskset -c "$cores" scripts/release.sh) >"$clone.log" 2>&1 ||
    { tail -n 40 "$clone.log" >&2; fail "release.sh failed in $clone (its output: $clone.log)"; }
}
last_core=$(($(nproc) - 1))
release "$first" 022 UTC "0-$last_core"
release "$second" 077 Pacific/Chatham "0-$((last_core < 1 ? 0 : 1))"
ok "two releases made, with umask 022, UTC and $(nproc) cores, then umask 077, UTC+12:45 and up to 2 cores"

# The same files, the same bytes.
diff <(cd "$first/dist" && ls) <(cd "$second/dist" && ls) || fail "the two dist/ hold other files"
for file in "$first"/dist/*; do
  cmp "$file" "$second/dist/${file##*/}" || fail "${file##*/} differs between the two releases"
done
ok "the two dist/ are the same, byte for byte: $(cd "$first/dist" && echo *)"

dist=$first/dist
arch=$(dpkg --print-architecture)
revision=$(sed -n '1s/^quimbleroo ([^-]*-\([^)]*\)).*/\1/p' "$source/debian/changelog")
expected=(SHA256SUMS "quimbleroo-$version-web.zip" "quimbleroo-$version-windows.zip" "quimbleroo-$version.tar.gz"
  "quimbleroo_$version-$revision.debian.tar.xz" "quimbleroo_$version-$revision.dsc"
  "quimbleroo_$version-${revision}_$arch.deb" "quimbleroo_$version.orig.tar.gz")
diff <(printf '%s\n' "${expected[@]}") <(cd "$dist" && ls) || fail "dist/ does not hold what it should (- expected, + found)"
ok "dist/ holds the source tarball, the Debian source package and .deb, the two zips and SHA256SUMS"

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"
diff <(cd "$dist" && printf "%s\n" * | grep -vx SHA256SUMS) <(awk '{ print $2 }' "$dist/SHA256SUMS") ||
  fail "SHA256SUMS does not list every other file"
ok "SHA256SUMS lists every other file, and they match it"

# The source: HEAD without debian/, under quimbleroo-<version>/; the orig
# tarball is the same bytes; the source package is made of it.
tarball=$dist/quimbleroo-$version.tar.gz
cmp "$tarball" "$dist/quimbleroo_$version.orig.tar.gz" || fail "the orig tarball is not the source tarball"
tar -tzf "$tarball" | grep -v "^quimbleroo-$version/" && fail "the tarball has entries outside quimbleroo-$version/"
diff <(tar -tzf "$tarball" | sed -n "s|^quimbleroo-$version/||p" | grep -v '/$' | grep -v '^$' | sort) \
  <(git -C "$source" ls-tree -r --name-only "$commit" | grep -v '^debian/' | sort) ||
  fail "the tarball's files are not HEAD's without debian/"
grep -q " quimbleroo_$version.orig.tar.gz$" "$dist/quimbleroo_$version-$revision.dsc" ||
  fail "the .dsc does not name the orig tarball"
ok "the source tarball is HEAD without debian/ in quimbleroo-$version/, and the Debian orig tarball"
[[ $(dpkg-deb -f "$dist/quimbleroo_$version-${revision}_$arch.deb" Version) == "$version-$revision" ]] ||
  fail "the .deb is not of $version-$revision"
ok "the .deb is of $version-$revision"

# The zips: the program where a player looks for it, the licences, a README
# of this version.
check_zip() {
  local zip=$1 prefix=$2 font_licence=$3 program=$4 listing
  listing=$(unzip -Z1 "$zip")
  for entry in "$program" README.txt LICENSE.txt "$font_licence"; do
    grep -qxF "$prefix$entry" <<<"$listing" || fail "${zip##*/} has no $prefix$entry: $listing"
  done
  cmp <(unzip -p "$zip" "${prefix}LICENSE.txt") "$source/LICENSE" || fail "${zip##*/}'s LICENSE.txt is not the game's"
  unzip -p "$zip" "$prefix$font_licence" | grep -q "Apache License" || fail "${zip##*/}'s $font_licence is not the font's"
  unzip -p "$zip" "${prefix}README.txt" | head -n1 | grep -qxF "Quimbleroo $version" ||
    fail "${zip##*/}'s README.txt is not of $version"
  ok "${zip##*/} holds $prefix$program, README.txt, LICENSE.txt and $font_licence"
}
check_zip "$dist/quimbleroo-$version-windows.zip" quimbleroo/ FONT-LICENSE.txt quimbleroo.exe
unzip -Z1 "$dist/quimbleroo-$version-windows.zip" | grep -v '^quimbleroo/' && fail "the Windows zip has entries outside quimbleroo/"
check_zip "$dist/quimbleroo-$version-web.zip" "" font/LICENSE index.html
ok "the release is complete"
rm -rf "$work" # kept only when a check failed
