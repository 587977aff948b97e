#!/usr/bin/env bash
# The installed game, started from a folder of its own (as from a terminal in
# the player's home) under a virtual X server: its window shows with the
# game's icon and the class its desktop entry names, the charge voice plays
# from the data folder installed with it, and Escape ends it with status 0.
# The folder holds a voice/ of its own, with files of the voices' names that
# are no sound: the installed data comes first, so they are not the ones
# loaded (were they, nothing would be heard). Needs only Xvfb, xdotool and xprop, so that it also
# checks the installed Debian package (debian/tests, scripts/fresh-debian.sh).
#   GAME=/usr/games/quimbleroo installed_test.sh
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
VOICE_DIR=$e2e_tmp/not-the-voices
mkdir -p "$VOICE_DIR"
for clip in heya hoouuuuuuuu; do echo "a file the player keeps, not the game's voice" >"$VOICE_DIR/$clip.mp3"; done

start_xvfb 1366x768
launch_game
ok "the window shows"

# _NET_WM_ICON: width, height, then the pixels as ARGB, row by row.
read -r icon_width icon_height < <(xprop -id "$window" -notype 32c _NET_WM_ICON |
  sed -n 's/^_NET_WM_ICON = \([0-9]*\), \([0-9]*\),.*/\1 \2/p')
[[ $icon_width == 64 && $icon_height == 64 ]] ||
  fail "the window's icon is '${icon_width:-none}x${icon_height:-none}', not the game's 64x64"
opaque=$(xprop -id "$window" -notype 32c _NET_WM_ICON | tr ',' '\n' | tail -n +4 |
  awk '{ if (int($1 / 16777216) == 255) n++ } END { print n + 0 }')
((opaque > 64 * 64 / 4)) || fail "the window's icon is mostly see-through ($opaque opaque pixels): not drawn"
ok "the window's icon is the game's 64x64 ($opaque opaque pixels)"
xprop -id "$window" WM_CLASS | grep -q '"quimbleroo"' || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
ok "its class is quimbleroo, as the desktop entry's StartupWMClass"

# A click leaves the title, and the press after it, in Ready, plays the
# charge voice while the button is held. SDL drops a click that comes within
# 10 ms of the focus coming: the click is made again until the game has left
# the title, which the next press then finds.
xdotool mousemove --window "$window" 700 70
for _ in 1 2 3 4 5 6; do
  xdotool click 1 mousedown 1
  eventually 1 heard && break
  xdotool mouseup 1
done
heard || fail "no voice heard while the button was held"
ok "the charge voice plays from the installed data folder, not the working folder's voice/"
xdotool mouseup 1

escape_ends_cleanly
