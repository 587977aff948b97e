#!/usr/bin/env bash
# The desktop program's options, with no display to open a window on (a
# window tried for would end it with 255 and "no display"):
#   options_test.sh GAME VERSION
# --version and --help print on stdout and end with 0; an unknown option, or
# any other argument, prints the usage on stderr and ends with 2.
set -euo pipefail
game=$1 version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "not ok - $*" >&2; exit 1; }
ok() { echo "ok - $*"; }

# run ARGUMENTS...: sets status, and leaves stdout and stderr in $out.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" "$@" >"$out/stdout" 2>"$out/stderr" || status=$?
}
usage_first_line="Usage: quimbleroo [--help | --version]"

run --version
[[ $status == 0 ]] || fail "--version ended with $status: $(cat "$out/stderr")"
[[ $(cat "$out/stdout") == "quimbleroo $version" ]] || fail "--version printed '$(cat "$out/stdout")'"
[[ ! -s $out/stderr ]] || fail "--version printed on stderr: $(cat "$out/stderr")"
ok "--version prints 'quimbleroo $version' and ends with 0"

run --help
[[ $status == 0 ]] || fail "--help ended with $status: $(cat "$out/stderr")"
[[ $(head -n1 "$out/stdout") == "$usage_first_line" ]] || fail "--help printed '$(cat "$out/stdout")'"
grep -q -- '--version' "$out/stdout" || fail "--help does not name --version"
[[ ! -s $out/stderr ]] || fail "--help printed on stderr: $(cat "$out/stderr")"
ok "--help prints the usage and ends with 0"

for arguments in --fullscreen -h "voice/heya.mp3" "--version --verbose"; do
  # shellcheck disable=SC2086 # the words are the arguments
  run $arguments
  [[ $status == 2 ]] || fail "'$arguments' ended with $status, not 2"
  [[ $(head -n1 "$out/stderr") == "$usage_first_line" ]] || fail "'$arguments' printed '$(cat "$out/stderr")' on stderr"
  [[ ! -s $out/stdout ]] || fail "'$arguments' printed on stdout: $(cat "$out/stdout")"
  ok "'$arguments' prints the usage on stderr and ends with 2"
done
