#!/usr/bin/env bash
# The files of a release, made from this checkout's HEAD: scripts/release.sh [DIST]
# DIST (default dist/) then holds, for the version of CMake's project(VERSION):
#   quimbleroo-<version>.tar.gz           the source: every committed file but
#                                         debian/ (scripts/source-tarball.sh)
#   quimbleroo_<version>.orig.tar.gz      the same bytes, under its Debian name,
#   quimbleroo_<version>-<rev>.dsc        with the Debian source package's
#   quimbleroo_<version>-<rev>.debian.tar.xz  description and debian/
#   quimbleroo_<version>-<rev>_amd64.deb  the Debian package (scripts/package.sh)
#   quimbleroo-<version>-windows.zip      the Windows exe (scripts/win.sh)
#   quimbleroo-<version>-web.zip          the browser version (scripts/web.sh)
#   SHA256SUMS                            the checksums of all the others
# The zips are built from the source tarball itself, unpacked in
# build-release/, so that it is known to build them. Every file has the same
# bytes on any machine with the same Debian release, from any folder, at any
# time, with any umask, time zone or number of cores: times are the last
# commit's (SOURCE_DATE_EPOCH), entries sorted, modes fixed.
# As root it installs what it needs; DEB_BUILD_OPTIONS is passed on.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
dist=$(realpath -m "${1:-dist}")
work=$PWD/build-release

scripts/deps.sh package win web
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
[[ -z $(git status --porcelain --untracked-files=no) ]] ||
  echo "release.sh: the checkout has uncommitted changes; the release is of HEAD, without them" >&2

rm -rf "$work"
mkdir -p "$work"
scripts/package.sh "$work/deb"
orig=$(echo "$work"/deb/quimbleroo_*.orig.tar.gz)
version=${orig##*/quimbleroo_}
version=${version%.orig.tar.gz}
tar -C "$work" -xpf "$orig"
tree=$work/quimbleroo-$version
"$tree/scripts/win.sh"
"$tree/scripts/web.sh" build

rm -rf "$dist"
mkdir -p "$dist"
cp "$orig" "$dist/quimbleroo-$version.tar.gz"
cp "$orig" "$work"/deb/quimbleroo_"$version"-*.dsc "$work"/deb/quimbleroo_"$version"-*.debian.tar.* \
  "$work"/deb/quimbleroo_"$version"-*_*.deb "$dist/"
cp "$tree/build-win/quimbleroo-windows.zip" "$dist/quimbleroo-$version-windows.zip"
cp "$tree/build-web/quimbleroo-web.zip" "$dist/quimbleroo-$version-web.zip"
(cd "$dist" && sha256sum -- * >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)

echo "release.sh: quimbleroo $version in $dist:" >&2
(cd "$dist" && ls -l) >&2
git rev-parse -q --verify "refs/tags/v$version" >/dev/null ||
  echo "release.sh: there is no tag v$version yet: git tag -a v$version -m 'Quimbleroo $version' $(git rev-parse --short HEAD)" >&2
