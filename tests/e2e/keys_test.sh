#!/usr/bin/env bash
# The whole game from the keyboard alone, with real X key events: Enter leaves
# the title, Space held charges (the key's auto-repeat all the while) and let
# go jumps, R brings the figure back, Escape ends it. No mouse button is used.
source "$(dirname "$0")/lib.sh"

start_xvfb 1366x768
start_game


ruler_lit && fail "a ruler before any key"
# A machine-quick tap, down and up within one frame: the Ready scene drawn
# after it means the game has seen it let go too, so the press below is a
# fresh one. (A release and a press that fall in one frame read as a key held.)
xdotool key --window "$window" Return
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

xdotool keydown --window "$window" r
sleep 0.08
xdotool keyup --window "$window" r
eventually 2 at_ready || fail "R did not bring the figure back (left $(region left 0 0 1346 22))"
ok "R brings the figure back to x=0"

xdotool key --window "$window" Escape
wait_for_exit 5
[[ $exit_status == 0 ]] || fail "Escape ended with status $exit_status"
ok "Escape ends with status 0"
