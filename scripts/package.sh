#!/usr/bin/env bash
# Build the Debian package, source and binary, from this checkout's HEAD as a
# packager would: scripts/package.sh [OUT [ARCH]]
# The upstream tarball is the source tarball of HEAD (scripts/source-tarball.sh:
# every committed file but debian/), under its Debian name
# quimbleroo_<version>.orig.tar.gz, the same bytes. It is unpacked in OUT
# (default build-deb/) with HEAD's debian/ beside it, as committed, and
# dpkg-buildpackage -us -uc builds there: OUT then holds the .dsc, the .deb
# and the .changes that lintian and autopkgtest take. DEB_BUILD_OPTIONS is
# honoured (nocheck, parallel=N). Its times are the last commit's
# (SOURCE_DATE_EPOCH, unless set). As root it installs the Build-Depends.
# With ARCH (arm64, say) it cross-builds for that architecture (dpkg-buildpackage
# -a ARCH), with the Build-Depends for it; the tests are then not run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(realpath -m "${1:-build-deb}")
host=${2:-}
cross=(${host:+-a "$host"})

scripts/deps.sh package
commit_time=$(git log -1 --format=%ct)
rm -rf "$out"
mkdir -p "$out"
tarball=$(scripts/source-tarball.sh "$out")
source=$(basename "$tarball" .tar.gz) # quimbleroo-<version>
upstream=${source#quimbleroo-}
orig=$out/quimbleroo_$upstream.orig.tar.gz
mv "$tarball" "$orig"
# -p: the modes the archives give, whatever the umask.
tar -C "$out" -xpf "$orig"
git -c tar.umask=0022 archive --format=tar HEAD debian | tar -C "$out/$source" -xpf -

cd "$out/$source"
version=$(dpkg-parsechangelog -S Version)
if [[ ${version%-*} != "$upstream" ]]; then
  echo "package.sh: debian/changelog is at $version, but the upstream version (CMakeLists.txt) is $upstream" >&2
  exit 1
fi
if ((EUID == 0)); then
  DEBIAN_FRONTEND=noninteractive apt-get -q build-dep -y --no-install-recommends "${cross[@]}" ./
else
  dpkg-checkbuilddeps "${cross[@]}" || { echo "package.sh: install the Build-Depends above, or run as root" >&2; exit 1; }
fi
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$commit_time} dpkg-buildpackage -us -uc "${cross[@]}"
echo "package.sh: $(ls "$out"/quimbleroo_*.deb) and its source in $out"
