#!/usr/bin/env bash
# Closing the window the way a window manager does ends the game with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1366x768
start_game
click 1
sleep 0.3
"$X_PROBE" close "$window"
wait_for_exit 5
[[ $exit_status == 0 ]] || fail "closing the window ended with status $exit_status"
ok "closing the window ends with status 0"
