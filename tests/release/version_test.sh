#!/usr/bin/env bash
# The one version, CMake's project(VERSION), wherever it is written:
#   version_test.sh SOURCE BUILD VERSION
# debian/changelog's upstream version (written by hand: it must agree), and
# what the build makes from it: the program's --version, the manual page, the
# metainfo's newest release and its screenshots' tag. (The Windows exe's
# version resource: tests/windows, resources; the zips' README.txt:
# release_test.sh.)
set -euo pipefail
source=$1 build=$2 version=$3
fail() { echo "not ok - $*" >&2; exit 1; }
ok() { echo "ok - $*"; }

if [[ -f $source/debian/changelog ]]; then
  debian=$(sed -n '1s/^quimbleroo (\([^)]*\)).*/\1/p' "$source/debian/changelog")
  [[ ${debian%-*} == "$version" ]] ||
    fail "debian/changelog's newest entry is $debian: its upstream version is not $version (CMakeLists.txt)"
  ok "debian/changelog is at $debian, of upstream $version"
else
  ok "no debian/changelog here (the source tarball has no debian/)"
fi

program=$(env -u DISPLAY "$build/app/quimbleroo" --version)
[[ $program == "quimbleroo $version" ]] || fail "the program says '$program'"
ok "the program says $version"

grep -q "^\.TH QUIMBLEROO 6 \"[0-9-]*\" \"quimbleroo $version\"" "$build/quimbleroo.6" ||
  fail "the manual page's header is $(grep '^\.TH' "$build/quimbleroo.6")"
ok "the manual page describes $version"

metainfo=$build/io.github.quimbleroo.Quimbleroo.metainfo.xml
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the metainfo's newest release is $newest"
! grep -o 'https://raw.githubusercontent.com/[^<]*' "$metainfo" | grep -v "/v$version/" ||
  fail "a screenshot of the metainfo is not at the tag v$version"
ok "the metainfo's newest release is $version, its screenshots at v$version"
