# Shared by the end-to-end tests: a virtual X server, the real game in it,
# and ways to act on its window and read back what it shows.
# The caller sets GAME (the quimbleroo binary), X_PROBE and VOICE_DIR; with no
# VOICE_DIR the game starts in an empty folder.
set -euo pipefail

e2e_tmp=$(mktemp -d)
xvfb_pid=
game_pid=
window=

e2e_cleanup() {
  local pid
  for pid in $game_pid $xvfb_pid; do
    # wait gives the killed process's status, which under set -e would end the
    # cleanup here, leaving Xvfb running and the folder behind.
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$e2e_tmp"
}
trap e2e_cleanup EXIT

fail() {
  echo "not ok - $*" >&2
  if [[ -s $e2e_tmp/stderr ]]; then sed 's/^/  game stderr: /' "$e2e_tmp/stderr" >&2; fi
  if [[ -s $e2e_tmp/xvfb.log ]]; then sed 's/^/  Xvfb: /' "$e2e_tmp/xvfb.log" >&2; fi
  exit 1
}
ok() { echo "ok - $*"; }

# Starts Xvfb with a screen WIDTHxHEIGHT on a display number it picks itself
# (-displayfd: it claims the number by binding its abstract socket, which two
# servers cannot both do, and writes it once it listens). -noreset: by default
# an X server starts afresh each time its last client leaves, and a client
# connecting meanwhile is refused. Every short-lived xdotool before the game
# connects is such a last client, and on a busy machine the game's own
# connection would land in the restart and fail.
xvfb_started() { [[ -s $e2e_tmp/display ]]; }
start_xvfb() {
  local size=$1
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$e2e_tmp/display" >"$e2e_tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  eventually 20 xvfb_started || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$e2e_tmp/display")"
}

# Starts the game in a working folder that holds the voices, recording what
# it plays to $e2e_tmp/audio.pcm, and waits for its window and for the game
# to have seen the focus. SDL drops a click that comes within 10 ms of a focus
# change it has seen; two frames drawn after the focus came (the title moves
# each frame) mean the pump between them saw it, and the click's pump comes a
# frame later at the soonest.
start_game() {
  launch_game
  title_row_seen=$(title_row)
  eventually 10 title_moved && eventually 10 title_moved || fail "the title does not move"
}
title_row() { "$X_PROBE" region "$window" 0 0 1346 22; }
title_row_seen=
title_moved() {
  local now
  now=$(title_row) && [[ $now != "$title_row_seen" ]] && title_row_seen=$now
}

# The same, but returns as soon as the window has the focus.
launch_game() {
  local work=$e2e_tmp/work
  mkdir -p "$work"
  if [[ -n ${VOICE_DIR:-} ]]; then ln -sfn "$VOICE_DIR" "$work/voice"; fi
  : >"$e2e_tmp/audio.pcm"
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$e2e_tmp/audio.pcm exec "$GAME") \
    >"$e2e_tmp/stdout" 2>"$e2e_tmp/stderr" &
  game_pid=$!
  # wine on a machine with every core busy many times over takes more than 10 s.
  eventually 30 find_game_window || fail "no window captioned Quimbleroo appeared within 30 s"
  # With no window manager the window gets focus only when asked.
  xdotool windowfocus --sync "$window"
}

# Waits up to SECONDS for the game to end and sets exit_status.
exit_status=
wait_for_exit() {
  local seconds=$1
  for _ in $(seq $((seconds * 20))); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end within ${seconds}s"
  exit_status=0
  wait "$game_pid" || exit_status=$?
  game_pid=
}

# Escape ends the game with status 0, and it printed nothing on stderr.
escape_ends_cleanly() {
  xdotool keydown Escape
  wait_for_exit 5
  xdotool keyup Escape
  [[ $exit_status == 0 ]] || fail "Escape ended with status $exit_status"
  ok "Escape ends with status 0"
  [[ -z $(game_stderr) ]] || fail "the game printed on stderr: $(game_stderr)"
  ok "nothing on stderr"
}

# What the game printed on stderr, less SDL's own notice that it records sound to a file.
game_stderr() { grep -v -e 'SDL disk i/o audio driver' -e 'Writing to file' "$e2e_tmp/stderr" || true; }

# Prints one field (lit, red, white, left, right, top, bottom) of a region of the window.
region() {
  local field=$1
  shift
  "$X_PROBE" region "$window" "$@" | awk -v field="$field" '{ for (i = 1; i < NF; i += 2) if ($i == field) print $(i + 1) }'
}

# Retries a test command for up to SECONDS; true once it holds.
eventually() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Sets window to the game's window id, once it is shown. The game makes its window hidden and
# shows it when it is ready; before that SDL may replace it with a new one, and
# start-up makes short-lived windows of its own. xdotool walks the window tree
# and ends with BadWindow when a window it was about to ask about has gone, so
# it is asked again rather than left to wait with --sync.
find_game_window() {
  window=$(xdotool search --onlyvisible --limit 1 --name '^Quimbleroo$' 2>/dev/null) &&
    [[ -n $window ]]
}

# Bytes of sound played so far: silence is written as zero bytes.
sound_bytes() { tr -d '\0' <"$e2e_tmp/audio.pcm" | wc -c; }

now_ms() { date +%s%3N; }

# What the game shows, as conditions to wait for: the ruler of the scenes
# after the title, any sound played, the figure back at the left in Ready.
ruler_lit() { test "$(region white 60 33 1286 1)" -ge 1280; }
heard() { test "$(sound_bytes)" -gt 0; }
at_ready() { test "$(region left 0 0 1346 22)" -le 3; }

# The charge shown now, in frames: the figure is drawn in (255, 255 - n,
# 255 - n) on the frame that shows a charge of n frames.
charge_shown() { echo $((255 - $(region fade 0 0 200 22))); }

# Holds on until the charge shown has run FRAMES frames. A charge is counted
# in frames, and a busy machine runs fewer than 60 a second: a fixed wait could
# end with a charge too short to leave the figure's place in Ready, or to fly.
charged_for() { (($(charge_shown) >= $1)); }
hold_the_charge_for() {
  eventually 30 charged_for "$1" || fail "the charge did not reach $1 frames (it shows $(charge_shown))"
}

# The landed figure is the bare "Zorbifly", narrower than the flying one.
figure_landed() {
  local left right
  left=$(region left 0 0 1346 22)
  right=$(region right 0 0 1346 22)
  ((left > 50 && right - left < 80))
}
# A flight is counted in frames too, some 40 to 70 for the holds the tests
# make, which a busy machine may take seconds over.
wait_for_landing() {
  eventually 30 figure_landed ||
    fail "$1: it spans x=$(region left 0 0 1346 22) to $(region right 0 0 1346 22), and shows a charge of $(charge_shown) frames"
}

# Waits for the landing after a hold from PRESSED_MS to RELEASED_MS that was
# last seen at CHARGED frames, checks it is at 3n - 86 for a hold of n frames,
# and sets landed to its x. n is more than the charge last seen, which a
# release flies from two frames later at the soonest, and no more than one
# frame per 1/60 s held, and one for the release (fewer run on a busy machine).
landing_checked() {
  local pressed=$1 released=$2 charged=$3
  local fewest=$((3 * (charged + 2) - 86))
  local most=$((3 * ((released - pressed) * 60 / 1000 + 2) - 86))
  wait_for_landing "the figure did not land"
  landed=$(region left 0 0 1346 22)
  ((landed >= fewest && landed <= most + 20 && (landed + 86) % 3 == 0)) ||
    fail "landed at x=$landed; a charge seen at $charged frames and a hold of $((released - pressed)) ms land at 3n - 86 from $fewest to $most"
  landing="a hold of $((released - pressed)) ms, last seen at $charged frames, lands at x=$landed (3n - 86 from $fewest to $most)"
}

# A click as a hand makes it: the button stays down for a few frames.
click() {
  xdotool mousemove --window "$window" 700 70 mousedown "$1"
  sleep 0.08
  xdotool mouseup "$1"
}

# Saves a picture of the window when E2E_SCREENSHOTS names a folder.
screenshot() {
  [[ -n ${E2E_SCREENSHOTS:-} ]] || return 0
  import -window "$window" "$E2E_SCREENSHOTS/$1.png"
}
