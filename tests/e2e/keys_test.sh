#!/usr/bin/env bash
# The whole game from the keyboard alone, with real X key events: Enter leaves
# the title, Space held charges (the key's auto-repeat all the while) and let
# go jumps, R brings the figure back, Escape ends it. No mouse button is used.
source "$(dirname "$0")/lib.sh"

start_xvfb 1366x768
start_game

key_tap() { xdotool keydown --window "$window" "$1" && sleep 0.08 && xdotool keyup --window "$window" "$1"; }

ruler_lit() { test "$(region white 60 33 1286 1)" -ge 1280; }
ruler_lit && fail "a ruler before any key"
key_tap Return
eventually 3 ruler_lit || fail "Enter did not leave the title"
ok "Enter leaves the title"

# Held for two seconds: the X server repeats a held key (its default), sending
# the press again and again; none of them may start a second charge or cut this
# one short.
xdotool keydown --window "$window" space
pressed=$(now_ms)
heard() { test "$(sound_bytes)" -gt 0; }
eventually 2 heard || fail "the charge voice was not heard"
sleep 2
charged=$((255 - $(region fade 0 0 200 22)))
xdotool keyup --window "$window" space
released=$(now_ms)
settled() {
  local left right
  left=$(region left 0 0 1346 22)
  right=$(region right 0 0 1346 22)
  ((left > 50 && right - left < 80))
}
eventually 5 settled || fail "the figure did not land"
landed=$(region left 0 0 1346 22)
fewest=$((3 * (charged + 2) - 86))
most=$((3 * ((released - pressed) * 60 / 1000 + 2) - 86))
((landed >= fewest && landed <= most + 20 && (landed + 86) % 3 == 0)) ||
  fail "landed at x=$landed; a charge seen at $charged frames and a hold of $((released - pressed)) ms land at 3n - 86 from $fewest to $most"
ok "Space held $((released - pressed)) ms, through its auto-repeat, lands at x=$landed (3n - 86 from $fewest to $most)"

key_tap r
back() { test "$(region left 0 0 1346 22)" -le 3; }
eventually 2 back || fail "R did not bring the figure back (left $(region left 0 0 1346 22))"
ok "R brings the figure back to x=0"

xdotool key --window "$window" Escape
wait_for_exit 5
[[ $exit_status == 0 ]] || fail "Escape ended with status $exit_status"
ok "Escape ends with status 0"
