#!/usr/bin/env bash
# The whole game from the keyboard alone, with real X key events: Enter leaves
# the title, Space held charges (the key's auto-repeat all the while) and let
# go jumps, R brings the figure back, Escape ends it. No mouse button is used.
source "$(dirname "$0")/lib.sh"

start_xvfb 1366x768
start_game

key_tap() { xdotool keydown --window "$window" "$1" && sleep 0.08 && xdotool keyup --window "$window" "$1"; }

ruler_lit && fail "a ruler before any key"
key_tap Return
eventually 3 ruler_lit || fail "Enter did not leave the title"
ok "Enter leaves the title"

# Held for 120 frames, two seconds: the X server repeats a held key (its
# default), sending the press again and again; none of them may start a
# second charge or cut this one short.
xdotool keydown --window "$window" space
pressed=$(now_ms)
eventually 2 heard || fail "the charge voice was not heard"
hold_the_charge_for 120
charged=$(charge_shown)
xdotool keyup --window "$window" space
released=$(now_ms)
landing_checked "$pressed" "$released" "$charged"
ok "Space held through its auto-repeat: $landing"

key_tap r
eventually 2 at_ready || fail "R did not bring the figure back (left $(region left 0 0 1346 22))"
ok "R brings the figure back to x=0"

# Let go and pressed again within one frame: the release jumps, and the
# press after it is one of its own. 4 ms apart: X's clients take a key let
# go and pressed again within 2 ms for the key's auto-repeat.
xdotool keydown --window "$window" space
pressed=$(now_ms)
hold_the_charge_for 60
charged=$(charge_shown)
xdotool keyup --delay 4 space keydown --delay 0 space
released=$(now_ms)
landing_checked "$pressed" "$released" "$charged"
ok "Space let go and pressed again within one frame: $landing"
xdotool keyup --window "$window" space
key_tap r
eventually 2 at_ready || fail "R did not bring the figure back after the second jump"

xdotool key --window "$window" Escape
wait_for_exit 5
[[ $exit_status == 0 ]] || fail "Escape ended with status $exit_status"
ok "Escape ends with status 0"
