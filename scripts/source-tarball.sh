#!/usr/bin/env bash
# The source tarball of this checkout's HEAD: scripts/source-tarball.sh [OUT]
# writes OUT/quimbleroo-<version>.tar.gz (default OUT: build-dist/) and prints
# its path. It holds every committed file but debian/, under the folder
# quimbleroo-<version>/, <version> being CMake's project(VERSION). Its bytes
# are the commit's alone: each entry dated the commit's time, modes 0644 and
# 0755 whatever the umask or the git configuration, in the commit's (sorted)
# order, gzip with no name or time of its own. scripts/package.sh builds the
# Debian package from it, as its orig tarball; scripts/release.sh puts it in
# dist/.
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "${BASH_SOURCE[0]}")/../build-dist}")
cd "$(dirname "${BASH_SOURCE[0]}")/.."

version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(quimbleroo VERSION \([^ )]*\).*/\1/p')
[[ -n $version ]] || { echo "source-tarball.sh: no project(quimbleroo VERSION ...) in HEAD's CMakeLists.txt" >&2; exit 1; }
name=quimbleroo-$version
mkdir -p "$out"
git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD -- . ':(exclude)debian' |
  gzip -9 --no-name >"$out/$name.tar.gz.part"
mv "$out/$name.tar.gz.part" "$out/$name.tar.gz"
echo "$out/$name.tar.gz"
