#!/usr/bin/env bash
# The Windows kit's own test program (tests/windows/kit/win32_kit_test.cpp,
# built into build-win/ by scripts/win.sh) under wine, on an X server of its
# own, run as tests/windows/run_exe.sh runs the exe, beside the stand-in
# XInput DLL (XINPUT_STAND_IN): it prints a line a check and ends with
# status 0 only if all passed.
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

[[ -f $WINDOWS_KIT_TEST ]] || fail "no $WINDOWS_KIT_TEST: build it with scripts/win.sh"
start_xvfb 640x480
status=0
# With the stand-in XInput DLL beside it, reporting the pads it writes.
export QUIMBLEROO_TEST_PADS=$e2e_tmp/pads
(cd "$e2e_tmp" && NO_SOUND_SERVER=1 WINDOWS_EXE=$WINDOWS_KIT_TEST exec "$GAME") >"$e2e_tmp/stdout" 2>"$e2e_tmp/stderr" || status=$?
cat "$e2e_tmp/stdout"
grep -q '^ok - ' "$e2e_tmp/stdout" || fail "the kit's test program checked nothing (status $status)"
((status == 0)) || fail "the Windows kit's own checks failed (status $status)"
