#!/usr/bin/env bash
# Ending the game at awkward moments, in a virtual X server with real X input:
#   ends_test.sh escape_from_the_first_frame | close_during_a_charge |
#                close_during_a_flight | focus_lost_during_a_charge
# Every end is an orderly one, with status 0. Uses the end-to-end tests' library.
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

ruler_lit() { test "$(region white 60 33 1286 1)" -ge 1280; }
heard() { test "$(sound_bytes)" -gt 0; }
# The figure's row: the flying figure is the wide "Zorbifly ﾎｰｳ!!", the landed one the bare name.
figure_left() { region left 0 0 1346 22; }
figure_width() { echo $(($(region right 0 0 1346 22) - $(figure_left))); }
flying() { (($(figure_left) > 30 && $(figure_width) > 100)); }
landed() { (($(figure_left) > 30 && $(figure_width) < 80)); }

# A click leaves the title; a press in Ready starts a charge, heard as its voice.
start_a_charge() {
  click 1
  eventually 3 ruler_lit || fail "no Ready scene after the click"
  sleep 0.1 # a press in the same frame as the click's release would not be a fresh one
  xdotool mousedown 1
  eventually 2 heard || fail "no charge began (its voice was not heard)"
}

expect_orderly_end() {
  wait_for_exit 5
  [[ $exit_status == 0 ]] || fail "$1 ended with status $exit_status"
  ok "$1 ends with status 0"
}

escape_from_the_first_frame() {
  launch_game
  xdotool keydown Escape
  wait_for_exit 5
  xdotool keyup Escape
  [[ $exit_status == 0 ]] || fail "Escape as the window first gets the focus ended with status $exit_status"
  ok "Escape held as the window first gets the focus ends with status 0"
}

close_during_a_charge() {
  start_game
  start_a_charge
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window during a charge"
  xdotool mouseup 1
}

close_during_a_flight() {
  start_game
  start_a_charge
  sleep 3 # about 180 frames: a flight of some 450 cm, which takes over a second
  xdotool mouseup 1
  eventually 2 flying || fail "the figure did not take off"
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window during a flight"
}

# While the window is out of use the game runs no frames: the charge keeps its
# count, and the release seen when the focus is back earns only the frames run.
focus_lost_during_a_charge() {
  start_game
  start_a_charge
  local pressed lost back
  pressed=$(now_ms)
  sleep 1
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
  lost=$(now_ms)
  sleep 3
  xdotool windowfocus --sync "$window"
  back=$(now_ms)
  eventually 5 landed || fail "no landing after the focus came back"
  xdotool mouseup 1
  # The press is seen a frame after the voice starts and the release a frame
  # after the focus returns: frames run in the charge, about one per 1/60 s held.
  local frames=$(((lost - pressed) * 60 / 1000 + 1)) at
  local earned=$((3 * frames - 86)) away=$((3 * (back - lost) * 60 / 1000))
  at=$(figure_left)
  ((at > earned - 20 && at < earned + 20)) ||
    fail "landed at x=$at: $((lost - pressed)) ms of charge earn about $earned, with the $((back - lost)) ms away about $((earned + away))"
  ok "a charge with the focus away for $((back - lost)) ms lands at x=$at, what its $((lost - pressed)) ms earn ($earned)"
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window after the landing"
}

start_xvfb 1366x768
case ${1:-} in
  escape_from_the_first_frame | close_during_a_charge | close_during_a_flight | focus_lost_during_a_charge) "$1" ;;
  *) fail "unknown case '${1:-}'" ;;
esac
