#!/usr/bin/env bash
# Ending the game at awkward moments, in a virtual X server with real X input:
#   ends_test.sh escape_from_the_first_frame | close_during_a_charge |
#                close_during_a_flight | focus_lost_during_a_charge
# Every end is an orderly one, with status 0. Uses the end-to-end tests' library.
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

ruler_lit() { test "$(region white 60 33 1286 1)" -ge 1280; }
heard() { test "$(sound_bytes)" -gt 0; }
# The figure's row, read in one go: the flying figure is the wide
# "Zorbifly ﾎｰｳ!!", the landed one the bare name.
figure_left=
figure_width=
read_figure() {
  local right
  read -r figure_left right < <("$X_PROBE" region "$window" 0 0 1346 22 |
    awk '{ for (i = 1; i < NF; i += 2) field[$i] = $(i + 1); print field["left"], field["right"] }')
  figure_width=$((right - figure_left))
}
flying() { read_figure && ((figure_left > 30 && figure_width > 100)); }
landed() { read_figure && ((figure_left > 30 && figure_width < 80)); }

# A click leaves the title; a press in Ready starts a charge, heard as its voice.
pressed_ms=
start_a_charge() {
  click 1
  eventually 3 ruler_lit || fail "no Ready scene after the click"
  sleep 0.1 # a press in the same frame as the click's release would not be a fresh one
  pressed_ms=$(now_ms)
  xdotool mousedown 1
  eventually 2 heard || fail "no charge began (its voice was not heard)"
}

expect_orderly_end() {
  wait_for_exit 15 # the sanitizer build checks for leaks on the way out, slowly on a busy machine
  [[ $exit_status == 0 ]] || fail "$1 ended with status $exit_status"
  ok "$1 ends with status 0"
}

escape_from_the_first_frame() {
  launch_game
  xdotool keydown Escape
  expect_orderly_end "Escape held as the window first gets the focus"
  xdotool keyup Escape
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
  sleep 4 # about 240 frames: a flight of some 630 cm, which takes about two seconds
  xdotool mouseup 1
  eventually 3 flying || fail "the figure did not take off"
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window during a flight"
}

# While the window is out of use the game runs no frames: the charge keeps its
# count, and the release seen when the focus is back earns only the frames run.
focus_lost_during_a_charge() {
  start_game
  start_a_charge
  local pressed=$pressed_ms lost back
  sleep 1
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
  lost=$(now_ms)
  sleep 3
  xdotool windowfocus --sync "$window"
  back=$(now_ms)
  eventually 5 landed || fail "no landing after the focus came back"
  xdotool mouseup 1
  # At most one frame per 1/60 s held runs (fewer on a busy machine), and one
  # more for the release seen when the focus is back: counting the time away
  # too would put the figure hundreds of pixels farther.
  local frames=$(((lost - pressed) * 60 / 1000 + 1))
  local earned=$((3 * frames - 86)) away=$((3 * (back - lost) * 60 / 1000))
  ((figure_left > 0 && figure_left < earned + 20)) ||
    fail "landed at x=$figure_left: $((lost - pressed)) ms of charge earn about $earned at most, with the $((back - lost)) ms away about $((earned + away))"
  ok "a charge with the focus away for $((back - lost)) ms lands at x=$figure_left, no farther than its $((lost - pressed)) ms earn (~$earned)"
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window after the landing"
}

start_xvfb 1366x768
case ${1:-} in
  escape_from_the_first_frame | close_during_a_charge | close_during_a_flight | focus_lost_during_a_charge) "$1" ;;
  *) fail "unknown case '${1:-}'" ;;
esac
