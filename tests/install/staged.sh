#!/usr/bin/env bash
# Install the build into staging folders with DESTDIR, once for each prefix,
# and check each tree; the installed game is played from one of them
# (tests/e2e/installed_test.sh).
#   staged.sh CMAKE BUILD STAGE VERSION FILES
# FILES lists every file the build installs (check-tree.sh).
set -euo pipefail
cmake=$1 build=$2 stage=$3 version=$4 files=$5
here=$(dirname "${BASH_SOURCE[0]}")

for prefix in /usr /opt/quimbleroo; do
  root=$stage/$(basename "$prefix")
  rm -rf "$root"
  DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >/dev/null
  "$here/check-tree.sh" "$root" "$prefix" "$version" "$files"
done
