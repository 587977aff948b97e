#!/usr/bin/env bash
# The warm wine prefix the Windows tests copy: make_prefix.sh DIR. Its first
# wineboot takes 15 to 20 s; each test then runs in a hard-linked copy of it
# (run_exe.sh), as one prefix is one Windows desktop with one active window,
# and tests sharing one would take the focus from each other.
set -euo pipefail
prefix=$(realpath -m "$1") # wine takes only an absolute path
stamp=$prefix/.made-by
# Made again when wine changes (an upgrade updates a prefix slowly, on first use).
made_by="$(wine --version 2>/dev/null) $(sha256sum "$0" | cut -c1-16)"
[[ -f $stamp && $(<"$stamp") == "$made_by" ]] && exit 0

rm -rf "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko: the exe needs neither, and without them wineboot asks for
# them on the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Its services get no output of ours: ctest would wait for them to close it.
wineboot --init </dev/null >/dev/null 2>&1
# Sound goes to the PulseAudio server each test starts.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f </dev/null >/dev/null 2>&1
# With no window manager to send WM_TAKE_FOCUS, wine is to activate a window
# when it gets the X focus (xdotool windowfocus), as on a desktop.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N /f </dev/null >/dev/null 2>&1
wineserver --wait
echo "$made_by" >"$stamp"
