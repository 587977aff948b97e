#!/usr/bin/env bash
# Closing the window the way a window manager does ends the game with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1366x768
start_game
xdotool mousemove --window "$window" 700 70 click 1
sleep 0.3
"$X_PROBE" close "$window"
status=$(wait_for_exit 5)
[[ $status == 0 ]] || fail "closing the window ended with status $status"
ok "closing the window ends with status 0"
