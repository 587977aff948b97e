#!/usr/bin/env bash
# A whole play with a gamepad through the real kit, under a virtual X server:
# a pad plugged in during play, its South button tapped to leave the title,
# held to charge and let go to jump as far as the hold says, its East button
# to come back; a pad pulled out in the middle of a charge lets go, and the
# figure jumps; one plugged in again plays at once. The pads are stand-ins
# the program reads from a file (tests/e2e/test_pads.h): SDL's virtual game
# controllers in the desktop program (GAME is the program with them,
# virtual_pad_game.cpp), a stand-in XInput DLL beside the Windows exe.
source "$(dirname "$0")/lib.sh"

export QUIMBLEROO_TEST_PADS=$e2e_tmp/pads
# Written whole, then put in place: the program never reads half a file.
# Returns once the kit has read it (the stand-in says so in pads.seen): the
# Windows kit asks XInput's empty slots once a second, or when Windows says
# a device came, which wine does not say.
pads() {
  printf '%s\n' "$@" >"$e2e_tmp/pads.new"
  mv "$e2e_tmp/pads.new" "$QUIMBLEROO_TEST_PADS"
  eventually 5 pads_seen || fail "the kit did not read the pads: $*"
}
pads_seen() { cmp -s "$QUIMBLEROO_TEST_PADS" "$QUIMBLEROO_TEST_PADS.seen"; }

start_xvfb 1366x768
start_game

pads none
pads south
pads none
eventually 3 ruler_lit || fail "the pad's South button did not leave the title"
ok "a pad plugged in during play: its South button, tapped, leaves the title"

pads south
pressed=$(now_ms)
eventually 2 heard || fail "the charge voice was not heard"
hold_the_charge_for 60
charged=$(charge_shown)
pads none
released=$(now_ms)
landing_checked "$pressed" "$released" "$charged"
ok "South held and let go: $landing"

pads east
eventually 2 at_ready || fail "the pad's East button did not bring the figure back"
pads none
ok "East brings the figure back to x=0"

# Pulled out in the middle of a charge: the pad lets go, and the figure jumps.
pads south
pressed=$(now_ms)
hold_the_charge_for 60
charged=$(charge_shown)
pads
released=$(now_ms)
landing_checked "$pressed" "$released" "$charged"
ok "a pad pulled out during a charge lets go: $landing"

pads none
pads east
eventually 2 at_ready || fail "a pad plugged in again did not play"
pads none
ok "a pad plugged in again plays at once"

escape_ends_cleanly
