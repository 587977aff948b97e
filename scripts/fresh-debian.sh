#!/usr/bin/env bash
# The README's commands on a stock Debian: scripts/fresh-debian.sh 12|13
# Makes a minbase chroot of that release, installs only git and
# ca-certificates in it (as a newcomer would), clones this checkout's HEAD
# into /root/main and runs there, as root, the steps named (all by default):
#   test     scripts/test.sh
#   play     scripts/play.sh under Xvfb until the game's window shows
#   package  the Debian package: scripts/package.sh (dpkg-buildpackage -us -uc,
#            source and binary), lintian --pedantic on its .changes (no error
#            or warning but initial-upload-closes-no-bugs), autopkgtest on
#            this machine (the null runner), then the .deb installed, checked
#            (tests/install/deb.sh, hardening-check) and the installed game
#            played from /tmp (tests/e2e/installed_test.sh); on Debian 12
#            lintian's newer-standards-version is accepted too, for a
#            package written to the policy of Debian 13
#   cross    the package cross-built for arm64 (scripts/package.sh OUT arm64:
#            dpkg-buildpackage -a arm64, its Build-Depends for arm64), with
#            the nocheck profile and option, then without (the test tools run
#            on this machine: :native), each an arm64 .deb of an AArch64
#            program, the same bytes both times
#   web      scripts/web.sh build
# It prints a line per command with its outcome and time; their output is in
# logs/ under the work folder. Run as root; it downloads about a GB per
# release, so it is not part of scripts/test.sh or CI.
#   scripts/fresh-debian.sh 12|13 [test] [play] [package] [cross] [web]
#   QUIMBLEROO_FRESH_DEBIAN_CACHE  the pristine trees, debian-<N>-minbase.tar
#                                  (default /var/cache/quimbleroo-fresh-debian)
#   QUIMBLEROO_FRESH_DEBIAN_WORK   the chroot and logs
#                                  (default /var/tmp/quimbleroo-fresh-debian-<N>)
set -euo pipefail

release=${1:-}
case $release in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  *) echo "usage: scripts/fresh-debian.sh 12|13 [test] [play] [package] [cross] [web]" >&2; exit 2 ;;
esac
steps=("${@:2}")
((${#steps[@]})) || steps=(test play package cross web)
for step in "${steps[@]}"; do
  case $step in
    test | play | package | cross | web) ;;
    *) echo "fresh-debian.sh: unknown step '$step' (test, play, package, cross, web)" >&2; exit 2 ;;
  esac
done
wanted() { [[ " ${steps[*]} " == *" $1 "* ]]; }
fail() { echo "fresh-debian.sh: $*" >&2; exit 1; }
((EUID == 0)) || fail "run it as root (it makes a chroot and mounts in it)"
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${QUIMBLEROO_FRESH_DEBIAN_CACHE:-/var/cache/quimbleroo-fresh-debian}
tarball=$cache/debian-$release-minbase.tar
work=${QUIMBLEROO_FRESH_DEBIAN_WORK:-/var/tmp/quimbleroo-fresh-debian-$release}
mkdir -p "$cache" "$work/logs"
work=$(realpath "$work") # /proc/<pid>/root gives the chroot's path in this form
root=$work/root logs=$work/logs
exec 9>"$work/lock"
flock -n 9 || fail "another run is using $work"

# --- Trees are removed only when nothing is mounted inside them: rm -rf
# would otherwise go on into whatever is mounted there (/dev, /sys).
mounted_under() { awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; }
remove_tree() {
  if mounted_under "$1"; then fail "$1 still has mounts inside it; not removing it"; fi
  rm -rf --one-file-system "$1"
}

# The archives this machine's apt uses, one a line (either form of sources).
archives() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] && sed -n 's/^deb[ \t]\+\(\[[^]]*\][ \t]\+\)\?\([^ \t]\+\).*/\2/p' "$file"
  done
  return 0
}
# Its Debian mirror (a path ending in /debian) and its security archive
# (/debian-security): the first of each, past any other project's archive.
mirror() { archives | awk '/\/debian\/?$/ && !found { found = 1; print } END { exit !found }' || fail "no Debian mirror in this machine's apt sources"; }
security_archive() { archives | awk '/\/debian-security\/?$/ && !found { found = 1; print } END { exit !found }' || fail "no Debian security archive in this machine's apt sources"; }

elapsed() { local s=$((SECONDS - $1)); printf '%dm%02ds' $((s / 60)) $((s % 60)); }
# report NAME STARTED RC: the line for one command.
report() {
  if (($3 == 0)); then
    printf '%-12s passed  %s\n' "$1" "$(elapsed "$2")"
  else
    printf '%-12s failed  %s  (exit %d; %s)\n' "$1" "$(elapsed "$2")" "$3" "$logs/${1%.sh}.log"
    failures=$((failures + 1))
  fi
}
failures=0

# --- The pristine tree, made once per release and kept as a tarball.
if [[ ! -f $tarball ]]; then
  command -v debootstrap >/dev/null || fail "no $tarball yet, and debootstrap is not installed"
  started=$SECONDS
  remove_tree "$work/debootstrap"
  url=$(mirror) rc=0
  { debootstrap --variant=minbase "$suite" "$work/debootstrap" "$url" &&
    tar --numeric-owner -C "$work/debootstrap" -cf "$tarball.part" . &&
    mv "$tarball.part" "$tarball"; } >"$logs/debootstrap.log" 2>&1 || rc=$?
  report debootstrap "$started" "$rc"
  ((rc == 0)) || exit 1
  remove_tree "$work/debootstrap"
fi

# --- A fresh chroot from it, with what a booted machine has: /proc, /sys,
# /dev with a usable /dev/shm (Chromium keeps its shared memory there).
# The bind mounts are slaves, so that nothing mounted or unmounted under them
# reaches this machine's own.
remove_tree "$root"
mkdir -p "$root"
tar --numeric-owner -C "$root" -xpf "$tarball"

mounts=()
# A process whose root is the chroot, or a folder in it (Chromium's sandbox).
in_chroot() {
  local dir
  dir=$(readlink "$1/root" 2>/dev/null) && [[ $dir == "$root" || $dir == "$root"/* ]]
}
# Everything running in the chroot: all of it this script's descendants.
end_chroot_processes() {
  local proc pids=()
  for proc in /proc/[0-9]*; do in_chroot "$proc" && pids+=("${proc#/proc/}"); done
  ((${#pids[@]})) || return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  sleep 2
  kill -KILL "${pids[@]}" 2>/dev/null || true
}
cleanup() {
  # A process left in the chroot (a server a test left) keeps its mounts busy.
  end_chroot_processes
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" || umount -R --lazy "${mounts[i]}" || echo "fresh-debian.sh: could not unmount ${mounts[i]}" >&2
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount -t proc proc "$root/proc"
mounts+=("$root/proc")
for dir in sys dev; do
  mount --rbind "/$dir" "$root/$dir"
  # Unmounting a copy that is not a slave could unmount this machine's own
  # /dev/pts and the like: such a copy is left for a person to look at.
  mount --make-rslave "$root/$dir" || fail "$root/$dir is bound but not a slave: left mounted"
  mounts+=("$root/$dir")
done
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The sources an installed Debian has: debootstrap leaves out the updates
# and the security archive, without which a browser may be a release behind.
archive=$(mirror) security=$(security_archive)
cat >"$root/etc/apt/sources.list" <<EOF
deb $archive $suite main
deb $archive $suite-updates main
deb $security $suite-security main
EOF
# No daemon a package brings starts in here: it would run on this machine,
# outside any service manager (a chroot has no systemd).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# A command for bash in the chroot, in a root login's environment, nothing of
# this machine's. Started in the background as a simple command, each program
# of it execs the next: $! is then the command's own process.
in_root=(chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c)
run() { "${in_root[@]}" "$1"; }

# --- What a newcomer does first: git, then the project. The chroot trusts
# this machine's certificate authorities, as the machine does (its network
# may pass through a proxy of its own).
# (Each step returns on failure: set -e does not hold in a function whose
# status is tested.)
setup() {
  run 'apt-get -q update && apt-get -q install -y --no-install-recommends git ca-certificates' || return
  if [[ -d /usr/local/share/ca-certificates ]]; then
    mkdir -p "$root/usr/local/share/ca-certificates" &&
      cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" &&
      run update-ca-certificates || return
  fi
  # HEAD, and the branch it is on (if any), so that the clone is on it too.
  local branch
  branch=$(git -C "$checkout" symbolic-ref -q HEAD) || branch=
  git -C "$checkout" bundle create "$root/root/main.bundle" HEAD ${branch:+"$branch"} &&
    run 'git clone /root/main.bundle /root/main && rm /root/main.bundle'
}
started=$SECONDS rc=0
setup >"$logs/setup.log" 2>&1 || rc=$?
report setup "$started" "$rc"
((rc == 0)) || exit 1

if wanted test; then
  started=$SECONDS rc=0
  run 'cd /root/main && scripts/test.sh' >"$logs/test.log" 2>&1 || rc=$?
  report test.sh "$started" "$rc"
fi

# --- The game under a virtual X server of its own, until its window shows;
# SIGTERM then asks it to quit, as a desktop does, and it must end with 0.
# Xvfb and xdotool are this check's, not the game's: installed here if the
# test run did not.
alive() { local state; state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]; } # a zombie has ended
play() {
  run 'apt-get -q install -y --no-install-recommends xvfb xauth xdotool' || return
  rm -f "$root/tmp/display"
  "${in_root[@]}" 'exec Xvfb -displayfd 3 -nolisten tcp -noreset 3>/tmp/display' &
  local xvfb=$! game display="" deadline=$((SECONDS + 1800)) rc=0
  until [[ -n $display ]]; do
    if ! alive "$xvfb" || ((SECONDS > deadline)); then echo "Xvfb did not start"; return 1; fi
    sleep 0.2
    display=$(head -n1 "$root/tmp/display" 2>/dev/null) || true
  done
  # play.sh execs the game: $game is the game once its window shows.
  "${in_root[@]}" "cd /root/main && DISPLAY=:$display exec scripts/play.sh" &
  game=$!
  until run "DISPLAY=:$display xdotool search --onlyvisible --name '^Quimbleroo\$'" >/dev/null 2>&1; do
    alive "$game" || { wait "$game" || rc=$?; echo "play.sh ended (exit $rc) before a window showed"; return 1; }
    ((SECONDS < deadline)) || { echo "no window after 30 minutes"; return 1; }
    sleep 1
  done
  echo "fresh-debian.sh: the game's window shows on :$display; asking the game to quit"
  kill -TERM "$game"
  (sleep 10 && kill -KILL "$game") 2>/dev/null &
  local killer=$!
  wait "$game" || rc=$?
  kill "$killer" 2>/dev/null || true
  echo "fresh-debian.sh: the game ended with exit status $rc"
  return "$rc"
}
if wanted play; then
  started=$SECONDS rc=0
  play >"$logs/play.log" 2>&1 || rc=$?
  end_chroot_processes # Xvfb, and the game if it did not end
  report play.sh "$started" "$rc"
fi

# --- The Debian package, as a packager builds and checks it, in /root/package.
# Each step needs the one before it.
package_step() {
  local name=$1 command=$2 rc=0
  started=$SECONDS
  run "$command" >"$logs/${name%.sh}.log" 2>&1 || rc=$?
  report "$name" "$started" "$rc"
  return "$rc"
}
# lintian's whole output is in its log; any error or warning fails, but the
# one every first upload of a package outside Debian has: it closes no bug
# in Debian's bug tracker; and on Debian 12, that the package names a policy
# newer than its lintian knows (Debian 13's, which debian/control is written to).
accepted=" initial-upload-closes-no-bugs "
((release >= 13)) || accepted+="| newer-standards-version "
lintian_check="apt-get -q install -y --no-install-recommends lintian >/dev/null &&
  { lintian --pedantic --display-info /root/package/*.changes 2>&1; echo \"lintian: exit status \$?\"; } | tee /tmp/lintian.out &&
  ! grep -E '^[EW]: ' /tmp/lintian.out | grep -vE '$accepted'"
# hardening-check wants every protection Debian's flags give, but two that no
# program on amd64 has, Debian's own (apt, Xvfb) neither: control-flow
# protection is marked only when every part of a program is, and the C
# library's start files are not (Debian 12 and 13); 13's also asks for
# AArch64's branch protection whatever the architecture.
hardening_options=--nocfprotection
((release < 13)) || [[ $(dpkg --print-architecture) == arm64 ]] || hardening_options+=" --nobranchprotection"
installed_check="apt-get -q install -y --no-install-recommends /root/package/quimbleroo_*.deb devscripts xvfb xauth xdotool x11-utils &&
  /root/main/tests/install/deb.sh /root/package/quimbleroo_*.deb \$(dpkg-query -Wf '\${Version}' quimbleroo) &&
  hardening-check $hardening_options /usr/games/quimbleroo &&
  cd /tmp && GAME=/usr/games/quimbleroo /root/main/tests/e2e/installed_test.sh"
package_steps() {
  package_step package.sh 'cd /root/main && DEB_BUILD_OPTIONS=parallel=6 scripts/package.sh /root/package' &&
    package_step lintian "$lintian_check" &&
    package_step autopkgtest 'apt-get -q install -y --no-install-recommends autopkgtest &&
      autopkgtest /root/package/*.changes -- null' &&
    package_step installed "$installed_check"
}
if wanted package; then
  package_steps || true # each failure is reported, and counted
  end_chroot_processes  # an X server a failed check left
fi

# --- Cross-built for arm64, as Debian's cross-building checks do it: with the
# nocheck profile (no test tools) and then with them, which run here.
cross_built_check() { # OUT: an arm64 .deb whose program is AArch64's
  echo "deb=\$(ls $1/quimbleroo_*_arm64.deb) &&
    [[ \$(dpkg-deb -f \$deb Architecture) == arm64 ]] &&
    dpkg-deb --fsys-tarfile \$deb | tar -xOf - ./usr/games/quimbleroo | file - | tee /dev/stderr | grep -q 'ARM aarch64' &&
    echo \"fresh-debian.sh: \$deb is arm64's\""
}
# Debian 12's apt, with the native Build-Depends already installed (by the
# steps before), finds no way to libfluidsynth-dev:arm64 (SDL_mixer's), whose
# libjack-dev | libjack-jackd2-dev it does not resolve; named, it resolves. A
# clean chroot, as a cross-building buildd has, needs no such help.
jack_hint=
((release >= 13)) || jack_hint="libjack-dev:arm64"
cross_check="dpkg --add-architecture arm64 && apt-get -q update &&
  apt-get -q install -y --no-install-recommends crossbuild-essential-arm64 file $jack_hint &&
  cd /root/main &&
  DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS='nocheck parallel=6' scripts/package.sh /root/cross-nocheck arm64 &&
  $(cross_built_check /root/cross-nocheck) &&
  DEB_BUILD_OPTIONS=parallel=6 scripts/package.sh /root/cross arm64 &&
  $(cross_built_check /root/cross) &&
  cmp /root/cross-nocheck/quimbleroo_*_arm64.deb /root/cross/quimbleroo_*_arm64.deb &&
  echo 'fresh-debian.sh: the same bytes with and without nocheck'"
if wanted cross; then
  package_step cross "$cross_check" || true # reported, and counted
fi

if wanted web; then
  started=$SECONDS rc=0
  run 'cd /root/main && scripts/web.sh build' >"$logs/web.log" 2>&1 || rc=$?
  report web.sh "$started" "$rc"
fi

((failures == 0))
