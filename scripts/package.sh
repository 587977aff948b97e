#!/usr/bin/env bash
# Build the Debian package, source and binary, from this checkout's HEAD as a
# packager would: scripts/package.sh [OUT]
# The upstream tarball is HEAD without debian/ (quimbleroo_<version>.orig.tar.xz),
# unpacked in OUT (default build-deb/) with this debian/ beside it, and
# dpkg-buildpackage -us -uc builds there: OUT then holds the .dsc, the .deb
# and the .changes that lintian and autopkgtest take. DEB_BUILD_OPTIONS is
# honoured (nocheck, parallel=N). As root it installs the Build-Depends.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(realpath -m "${1:-build-deb}")

scripts/deps.sh package
if ((EUID == 0)); then
  DEBIAN_FRONTEND=noninteractive apt-get -q build-dep -y --no-install-recommends ./
else
  dpkg-checkbuilddeps || { echo "package.sh: install the Build-Depends above, or run as root" >&2; exit 1; }
fi

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
source=quimbleroo-$upstream
rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="$source/" HEAD -- . ':(exclude)debian' | xz -T0 >"$out/quimbleroo_$upstream.orig.tar.xz"
tar -C "$out" -xf "$out/quimbleroo_$upstream.orig.tar.xz"
git archive --format=tar HEAD debian | tar -C "$out/$source" -xf -
# debian/control names the policy of the newest release (Debian 13's); built on
# Debian 12, the package says that release's policy, as a backport to it would,
# since its lintian knows no later one.
. /etc/os-release
if [[ ${VERSION_ID:-} == 12 ]]; then
  sed -i 's/^Standards-Version: .*/Standards-Version: 4.6.2/' "$out/$source/debian/control"
fi
(cd "$out/$source" && dpkg-buildpackage -us -uc)
echo "package.sh: $(ls "$out"/*.deb) and its source in $out"
