#!/usr/bin/env bash
# Ending the game at awkward moments, in a virtual X server with real X input:
#   ends_test.sh escape_from_the_first_frame | close_during_a_charge |
#                close_during_a_flight | focus_lost_during_a_charge held|released
# Every end is an orderly one, with status 0. Uses the end-to-end tests' library.
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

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
  hold_the_charge_for 240 # a flight of some 640 cm, which takes about two seconds
  xdotool mouseup 1
  eventually 3 flying || fail "the figure did not take off"
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window during a flight"
}

# The figure's colour while it charges: the charge figure is drawn in
# (255, 255 - n, 255 - n) on the frame that shows a charge of n frames, so the
# screen tells how many frames a charge has run.
charge_fade() { region fade 0 0 200 22; }
stands_still_at=
stands_still() {
  local before
  before=$(charge_fade)
  sleep 0.5
  stands_still_at=$(charge_fade)
  [[ $stands_still_at == "$before" ]]
}
# Still in the charge pose, and redder by two steps or more: the first frame
# back draws the next step even when it sees a release, and flies only after.
fade_back_from=
charging_on() {
  read_figure && ((figure_left <= 3)) && (($(charge_fade) <= fade_back_from - 2))
}

# While the window is out of use the game runs no frames: a charge keeps its
# count, and resumes on the way back. The button is either held through the
# time away or let go meanwhile:
#   held:     the charge goes on after the return, and only the later release flies;
#   released: the first frame back sees the release and flies.
focus_lost_during_a_charge() {
  local button_while_away=$1
  start_game
  start_a_charge
  local pressed=$pressed_ms lost back released
  # 60 frames: a release on the first frame back lands at x = 100 or more,
  # clear of the figure's place in Ready (a charge of 32 would land at 16).
  hold_the_charge_for 60
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
  lost=$(now_ms)
  eventually 5 stands_still || fail "the charge went on with the window out of use"
  local still=$stands_still_at
  [[ $button_while_away == released ]] && xdotool mouseup 1
  sleep 1
  fade_back_from=$(charge_fade)
  [[ $fade_back_from == "$still" ]] ||
    fail "the game ran frames while the window was away (fade $still, then $fade_back_from)"
  ok "the game stands still while the window is away (a charge of $((255 - still)) frames)"
  back=$(now_ms) # before the game can run again: the frames after it are all counted
  xdotool windowfocus --sync "$window"
  # The last frame shown before the time away drew a charge of c frames; the
  # first frame back runs frame c + 1, and a release seen there flies 3(c + 2) - 86.
  local first_back_flies=$((3 * (255 - fade_back_from + 2) - 86)) ran_ms
  if [[ $button_while_away == held ]]; then
    eventually 5 charging_on ||
      fail "the charge did not go on after the return (figure at x=$figure_left, fade $(charge_fade))"
    ok "a button held through the time away goes on charging after the return"
    xdotool mouseup 1
    released=$(now_ms)
    ran_ms=$((lost - pressed + released - back))
    eventually 5 landed || fail "no landing after the release"
    ((figure_left > first_back_flies)) ||
      fail "landed at x=$figure_left, where a release on the first frame back lands"
  else
    ran_ms=$((lost - pressed))
    eventually 5 landed || fail "no landing after the focus came back"
    ((figure_left == first_back_flies)) ||
      fail "landed at x=$figure_left, not at $first_back_flies, where a release seen on the first frame back lands"
  fi
  # At most one frame per 1/60 s the window was in use runs (fewer on a busy
  # machine), and one more for the release: counting the time away too would
  # put the figure hundreds of pixels farther.
  local earned=$((3 * (ran_ms * 60 / 1000 + 2) - 86)) away=$((3 * (back - lost) * 60 / 1000))
  ((figure_left < earned + 20)) ||
    fail "landed at x=$figure_left: $ran_ms ms in use earn about $earned at most, with the $((back - lost)) ms away about $((earned + away))"
  ok "button $button_while_away while away for $((back - lost)) ms: lands at x=$figure_left, no farther than its $ran_ms ms in use earn (~$earned)"
  "$X_PROBE" close "$window"
  expect_orderly_end "closing the window after the landing"
}

start_xvfb 1366x768
case ${1:-}/${2:-} in
  escape_from_the_first_frame/ | close_during_a_charge/ | close_during_a_flight/) "$1" ;;
  focus_lost_during_a_charge/held | focus_lost_during_a_charge/released) "$1" "$2" ;;
  *) fail "unknown case '$*'" ;;
esac
