#!/usr/bin/env bash
# A whole jump in the real game under a virtual X server, with real X input:
# window and caption, the scrolling title, the Ready scene, a charge that
# reddens and is heard, a flight that lands where the hold says, the way back,
# and Escape ending the program with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1366x768
# Every window mapped from here on, to see that the game's is mapped once,
# ready, and not first shown and then replaced. It ends with the X server.
"$X_PROBE" maps >"$e2e_tmp/maps" 2>/dev/null &
listening() { grep -q '^listening$' "$e2e_tmp/maps"; }
eventually 5 listening || fail "x_probe maps did not start"
start_game

read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[[ $width == 1346 && $height == 100 ]] || fail "window is ${width}x${height}, not 1346x100"
ok "window is 1346x100"
xprop -id "$window" WM_NAME | grep -q '"Quimbleroo"' || fail "caption: $(xprop -id "$window" WM_NAME)"
ok "caption is Quimbleroo"
game_maps=$(grep -c ' Quimbleroo$' "$e2e_tmp/maps" || true)
[[ $game_maps == 1 ]] && grep -q "^map $window Quimbleroo$" "$e2e_tmp/maps" ||
  fail "the game's window was mapped $game_maps times: $(grep '^map' "$e2e_tmp/maps" | tr '\n' ';')"
ok "the window is shown once, as the one that stays"

# The title row: its lit pixels move right as the title scrolls.
title_left() { region left 0 0 1346 22; }
title_drawn() { test "$(region lit 0 0 1346 22)" -gt 0; }
eventually 5 title_drawn || fail "no title drawn"
first=$(title_left)
scrolled() { second=$(title_left) && ((second > first)); }
eventually 5 scrolled || fail "title did not scroll (left $first, then $second)"
ok "title scrolls ($first -> $second)"
screenshot title
(($(sound_bytes) == 0)) || fail "sound before any press"

# A click leaves the title: the Ready figure and the ruler. This one is a
# machine-quick tap, down and up within one frame, which must not be lost.
xdotool mousemove --window "$window" 700 70 click 1
eventually 3 ruler_lit || fail "no ruler after the click"
figure_left=$(region left 0 0 400 22)
((figure_left >= 0 && figure_left <= 3)) || fail "Ready figure not at the left (left $figure_left)"
test "$(region lit 0 28 1346 1)" -ge 13 || fail "ruler ticks missing"
ok "a click gives the Ready figure and the ruler"
screenshot ready

# Hold: the charge voice is heard and the figure reddens.
xdotool mousedown 1
pressed=$(now_ms)
eventually 2 heard || fail "the charge voice was not heard"
ok "the charge voice plays on the press"
sleep 1.9
# About 120 frames of charge after 2 s: redder, not yet pure red.
charged=$(charge_shown)
xdotool mouseup 1
released=$(now_ms)
after_charge=$(sound_bytes)
landing_checked "$pressed" "$released" "$charged"
ok "$landing"
(($(sound_bytes) > after_charge)) || fail "the flight voice was not heard"
ok "the flight voice plays on the release"
screenshot landed

# The right button brings the figure back to x = 0.
click 3
eventually 2 at_ready || fail "the figure did not come back (left $(region left 0 0 1346 22))"
ok "the right button brings the figure back to x=0"

# A release and a fresh press within one frame, as a player letting go and
# gripping again at once makes them, or as a frame a busy machine delays
# finds them: the release jumps, and the press after it is one of its own.
xdotool mousedown 1
pressed=$(now_ms)
hold_the_charge_for 60
charged=$(charge_shown)
xdotool mouseup 1 mousedown 1
released=$(now_ms)
landing_checked "$pressed" "$released" "$charged"
ok "a release and a press within one frame: $landing"
xdotool mouseup 1
click 3
eventually 2 at_ready || fail "the figure did not come back after the second jump"

# A charge reddens the figure over about four seconds, 255 frames.
xdotool mousedown 1
red=0 white=0
turned_red() {
  red=$(region red 0 0 200 22) && white=$(region white 0 0 200 22) && ((red > 20 && white == 0))
}
eventually 20 turned_red || fail "a long hold did not turn the figure red (red $red, white $white)"
screenshot charge
xdotool mouseup 1
ok "a held button turns the figure red ($red red pixels)"

# Escape ends the program with status 0.
escape_ends_cleanly
