#!/usr/bin/env bash
# What only the Windows exe has, under wine, with the end-to-end tests'
# library (run through tests/windows/run_exe.sh as GAME):
#   exe_test.sh title_speed | icon | retry_in_the_air | keys | click_back | sound |
#               sound_without_the_class_scheduler | voices_carried | voices_beside_the_exe | overlap |
#               bad_voices | bad_voices_beside_the_exe | no_sound_device | no_xinput | cannot_start |
#               resources | display_at_200_percent
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

expect_exit_status() {
  wait_for_exit 15
  [[ $exit_status == "$1" ]] || fail "$2 ended with status $exit_status, not $1"
  ok "$2 ends with status $1"
}

# The title moves 4 pixels a frame at 60 frames a second by the clock: never
# faster. A busy machine runs fewer (50 at a load of 44 on 15 cores, 14 for a
# second at a load of some 60), so the floor only tells a clock that stalls,
# which it does in every second: a slow second is read again, up to three in
# all. Read over a second in which the title does not wrap round.
title_speed() {
  start_game
  local x0 x1 t0 t1 attempt moved elapsed
  for attempt in 1 2 3; do
    t0=$(now_ms)
    x0=$(region left 0 0 1346 22)
    sleep 1
    x1=$(region left 0 0 1346 22)
    t1=$(now_ms)
    ((x1 > x0)) || continue # wrapped round
    moved=$((x1 - x0)) elapsed=$((t1 - t0))
    # At most one frame per 1/60 s between the two readings, and one at each end.
    ((moved <= 4 * (elapsed * 60 / 1000 + 2))) ||
      fail "the title moved $moved px in $elapsed ms: faster than 60 frames a second"
    ((moved >= 4 * elapsed * 20 / 1000)) && break
  done
  ((x1 > x0)) || fail "the title did not move ($x0, then $x1)"
  ((moved >= 4 * elapsed * 20 / 1000)) ||
    fail "the title moved $moved px in $elapsed ms: slower than 20 frames a second, three times"
  ok "the title moves $moved px in $elapsed ms ($((moved * 1000 / elapsed / 4)) frames a second)"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# The right button brings the figure back while it is still in the air.
retry_in_the_air() {
  start_game
  click 1
  eventually 3 ruler_lit || fail "no Ready scene after the click"
  xdotool mousedown 1
  sleep 3 # about 180 frames: a flight of some 450 cm, which takes over a second
  xdotool mouseup 1
  flying() {
    local left right
    left=$(region left 0 0 1346 22) && right=$(region right 0 0 1346 22) && ((left > 30 && right - left > 100))
  }
  eventually 3 flying || fail "the figure did not take off"
  click 3
  eventually 3 at_ready || fail "the right button did not bring the figure back in the air"
  ok "the right button brings the figure back in the air"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# The window carries the game's icon, which the title bar and the task bar
# show: wine hands the window's icons on to X as _NET_WM_ICON.
icon() {
  start_game
  local size icons=$e2e_tmp/icons
  xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$icons"
  for size in 16 32; do
    "$(dirname "$0")/icon_matches.py" \
      "$(dirname "$0")/../../packaging/icons/hicolor/${size}x$size/apps/io.github.quimbleroo.Quimbleroo.png" \
      <"$icons" || fail "the window's ${size}x$size icon is not the game's"
  done
  ok "the window's icons are the game's"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# Holds the left button (or the key) from Ready until the charge shows 60
# frames, a second at full speed, and checks the landing at 3n - 86 for a
# hold of n frames, as the desktop test does. A hold for a fixed time would
# fly too short a way on a busy machine, where fewer frames run, to tell the
# landed figure from the one in Ready. Arguments: the xdotool words that
# press and that let go.
jump_lands() {
  local press=$1 release=$2 pressed released charged
  xdotool $press
  pressed=$(now_ms)
  charging() { (($(region fade 0 0 200 22) < 255)); }
  eventually 2 charging || fail "no charge began"
  hold_the_charge_for 60
  charged=$(charge_shown)
  xdotool $release
  released=$(now_ms)
  landing_checked "$pressed" "$released" "$charged"
}

# Space leaves the title, a held Space charges and letting it go jumps (also
# when it is pressed again within the same frame), R brings the figure back,
# as the buttons do. The key is held down long enough
# for the X server to repeat it: a repeat is no new press.
keys() {
  start_game
  xdotool key --window "$window" space
  eventually 3 ruler_lit || fail "Space did not leave the title"
  jump_lands "keydown --window $window space" "keyup --window $window space"
  ok "Space held and let go lands at x=$landed"
  xdotool key --window "$window" r
  eventually 3 at_ready || fail "R did not bring the figure back"
  ok "R brings the figure back"
  # Let go and pressed again within one frame: the release jumps.
  jump_lands "keydown --window $window space" "keyup --window $window --delay 4 space keydown --window $window space"
  ok "Space let go and pressed again within one frame lands at x=$landed"
  xdotool keyup --window "$window" space key --window "$window" r
  eventually 3 at_ready || fail "R did not bring the figure back after the second jump"
  local before
  before=$(sound_bytes)
  more_heard() { (($(sound_bytes) > before)); }
  xdotool key --window "$window" Return
  eventually 3 more_heard || fail "Enter did not start a charge"
  ok "Enter starts a charge"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# The click that brings the window back is not a click in the game: the title
# stands still while the window is away, and goes on scrolling after it.
click_back() {
  start_game
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
  local before
  stands_still() { before=$(title_row) && sleep 0.3 && [[ $(title_row) == "$before" ]]; }
  eventually 5 stands_still || fail "the title went on scrolling with the window away"
  ok "the title stands still while the window is away"
  click 1
  title_row_seen=$(title_row)
  eventually 5 title_moved && eventually 5 title_moved || fail "the click did not bring the window back"
  ! ruler_lit || fail "the click that brought the window back left the title"
  ok "the click that brings the window back leaves the title in place"
  "$X_PROBE" close "$window"
  expect_exit_status 0 "closing the window"
}

# The recorded stream holds the charge voice as sox decodes VOICE, sample for
# sample within what MP3 decoders round apart, from its first sample to its
# last, with nothing of the encoder's gap before or after it, once a press in
# Ready has played it and SECONDS have passed. On a busy machine wine's own
# stream to the sound server may break up for longer than the check passes
# over (wine 10 drops what it could not play in time, whatever the exe
# queues): the game is then played again, up to three times in all. A voice
# decoded or mixed wrong is wrong every time.
charge_voice_recorded() {
  local voice=$1 seconds=$2 attempt
  for attempt in 1 2 3; do
    start_game
    click 1
    eventually 3 ruler_lit || fail "no Ready scene after the click"
    xdotool mousedown 1
    eventually 2 heard || fail "the charge voice was not heard"
    sleep "$seconds"
    [[ -n ${KEEP_SOUND:-} ]] && cp "$e2e_tmp/audio.pcm" "$KEEP_SOUND"
    if "$(dirname "$0")/../voice/voice_in_recording.py" "$e2e_tmp/audio.pcm" "$voice"; then
      xdotool mouseup 1
      return 0
    fi
    ((attempt < 3)) || fail "the recorded sound is not $voice, three times"
    echo "# play $attempt: the recorded sound is not $voice; played again"
    xdotool mouseup 1
    xdotool key --window "$window" Escape
    expect_exit_status 0 "Escape"
  done
}

# What the exe plays is the voice itself: the working folder's voice\.
sound() {
  charge_voice_recorded "$VOICE_DIR/heya.mp3" 1 # the voice is 0.55 s long
  ok "the recorded charge voice is the file's sound"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# The exe copied into a folder of its own, EXE_FOLDER, and started from the
# working folder of the tests, which holds a voice\ only with VOICE_DIR.
exe_in_a_folder_of_its_own() {
  exe_folder=$e2e_tmp/exe-folder
  mkdir -p "$exe_folder"
  cp "$WINDOWS_EXE" "$exe_folder/"
  export WINDOWS_EXE=$exe_folder/${WINDOWS_EXE##*/}
}

# With no voice\ anywhere (the exe alone, as Explorer runs it from inside
# its zip), the exe plays the voices it carries.
voices_carried() {
  local voices=$VOICE_DIR
  unset VOICE_DIR
  exe_in_a_folder_of_its_own
  charge_voice_recorded "$voices/heya.mp3" 1
  ok "the exe alone plays the charge voice it carries"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# Started from another folder (a shortcut's "Start in"), the exe plays the
# voices beside it, as the zip unpacks them. (That it reads them before those
# it carries: bad_voices_beside_the_exe.)
voices_beside_the_exe() {
  exe_in_a_folder_of_its_own
  cp -r "$VOICE_DIR" "$exe_folder/voice"
  unset VOICE_DIR # the working folder has none
  charge_voice_recorded "$exe_folder/voice/heya.mp3" 1
  ok "started from another folder, the exe plays the voice beside it"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# The mixer asks Windows' multimedia class scheduler (avrt.dll) to run it
# first; where there is none, it plays as ever.
sound_without_the_class_scheduler() {
  export WINE_DLL_OVERRIDES="avrt="
  sound
}

# Three quick taps in Ready: each plays the charge voice and, as too short a
# hold to fly, the flight voice a frame later, so that three plays of the
# flight voice sound at once, which overflows 16 bits. The mix is clamped:
# the recording holds samples at the limits, and none that wrapped round to
# the other sign (a jump between neighbours of more than 50000, where the
# voices, summed, jump by 15000 at the most).
overlap() {
  start_game
  click 1
  eventually 3 ruler_lit || fail "no Ready scene after the click"
  local tap
  for tap in 1 2 3; do
    sleep 0.2
    xdotool click 1
  done
  sleep 2.5 # the flight voice is 1.71 s long
  [[ -n ${KEEP_SOUND:-} ]] && cp "$e2e_tmp/audio.pcm" "$KEEP_SOUND"
  /usr/bin/python3 - "$e2e_tmp/audio.pcm" <<'PY' || fail "the overlapping plays were not clamped"
import sys
from array import array

data = open(sys.argv[1], "rb").read()
left = array("h", data[: len(data) // 4 * 4])[::2]
at_limits = sum(1 for v in left if v in (32767, -32768))
wrapped = sum(1 for a, b in zip(left, left[1:]) if abs(a - b) > 50000)
print(f"{at_limits} samples at the limits, {wrapped} wrapped")
sys.exit(0 if at_limits > 0 and wrapped == 0 else 1)
PY
  ok "three plays at once are clamped, not wrapped"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# Plays a whole jump and ends with Escape: the game runs as ever.
silent_jump() {
  start_game
  click 1
  eventually 3 ruler_lit || fail "no Ready scene after the click"
  jump_lands "mousedown 1" "mouseup 1"
  ok "a jump lands at x=$landed"
  (($(sound_bytes) == 0)) || fail "sound was heard"
  ok "nothing is heard"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

# Voices that are no MP3 (a text, an empty file) in FOLDER, the working
# folder's voice\ or the one beside the exe.
broken_voices_in() {
  mkdir -p "$1"
  echo "not a sound" >"$1/heya.mp3"
  : >"$1/hoouuuuuuuu.mp3"
}

# Broken voices in the working folder are the ones read, and stay silent:
# neither the good voices beside the exe nor those it carries stand in.
bad_voices() {
  exe_in_a_folder_of_its_own
  cp -r "$VOICE_DIR" "$exe_folder/voice"
  VOICE_DIR=$e2e_tmp/bad-voices
  broken_voices_in "$VOICE_DIR"
  silent_jump
}

# With no voice\ in the working folder, broken voices beside the exe are the
# ones read: the exe's own copies do not stand in.
bad_voices_beside_the_exe() {
  unset VOICE_DIR
  exe_in_a_folder_of_its_own
  broken_voices_in "$exe_folder/voice"
  silent_jump
}

no_sound_device() {
  export NO_SOUND_SERVER=1
  silent_jump
}

# Where neither XInput DLL loads (Windows without them), the exe starts and
# plays without a pad.
no_xinput() {
  export NO_XINPUT=1
  start_game
  click 1
  eventually 3 ruler_lit || fail "no Ready scene after the click"
  jump_lands "mousedown 1" "mouseup 1"
  ok "with neither XInput DLL loadable, a jump lands at x=$landed"
  escape_ends_cleanly
}

# With no display the window cannot open: status -1 (255 to the shell), and
# the reason on stderr (and in a message box, which cannot show here).
cannot_start() {
  (unset DISPLAY && cd "$e2e_tmp" && exec "$GAME") >"$e2e_tmp/stdout" 2>"$e2e_tmp/stderr" &
  game_pid=$!
  expect_exit_status 255 "starting with no display"
  grep -q '^quimbleroo: The window cannot be opened' "$e2e_tmp/stderr" ||
    fail "no reason given on stderr"
  ok "the reason is given"
}

# What the exe carries besides its code. Wine stretches no program, aware of
# the display's scale or not, so only this sees the manifest's declaration.
# The version strings are the project's version, the copyright line the
# licence's.
resources() {
  /usr/bin/python3 - "$WINDOWS_EXE" "$QUIMBLEROO_VERSION" "$(grep -m1 '^Copyright ' "$SOURCE_DIR/LICENSE")" \
    "$VOICE_DIR/heya.mp3" "$VOICE_DIR/hoouuuuuuuu.mp3" <<'PY' || fail "the exe lacks a resource"
import re
import sys

exe = open(sys.argv[1], "rb").read()
version, copyright_line = sys.argv[2], sys.argv[3]
utf16 = lambda text: text.encode("utf-16-le")
# A version resource's string: its key, padding, its value, a terminating 0.
def version_string(key, value):
    return re.search(re.escape(utf16(key)) + b"(?:\0\0)+" + re.escape(utf16(value)) + b"\0\0", exe)
wanted = {
    "a manifest declaring per-monitor DPI awareness": b"<dpiAwareness" in exe,
    "... as PerMonitorV2": b">PerMonitorV2<" in exe,
    "a version resource": utf16("VS_VERSION_INFO") in exe,
    "its file description": utf16("A one-screen distance-jump toy") in exe,
    f"the file version {version}": version_string("FileVersion", version),
    f"the product version {version}": version_string("ProductVersion", version),
    f"the copyright line '{copyright_line}'": version_string("LegalCopyright", copyright_line),
    # A font's name table holds its Windows names in UTF-16 big-endian.
    "the game's font, under its own name": "Quimbleroo Cedar".encode("utf-16-be") in exe,
}
for voice in sys.argv[4:]:
    wanted[f"the voice {voice}"] = open(voice, "rb").read() in exe
missing = [what for what, found in wanted.items() if not found]
sys.exit("missing: " + "; ".join(missing) if missing else 0)
PY
  ok "the exe carries its manifest, version $QUIMBLEROO_VERSION, copyright line, font and voices"
}

# On a display at 200 % the window keeps the game's layout at twice the size,
# drawn crisp: a one-pixel line is two rows of full white with nothing around.
display_at_200_percent() {
  export WINE_LOG_PIXELS=192
  start_game
  read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  [[ $width == 2692 && $height == 200 ]] || fail "window is ${width}x${height}, not 2692x200"
  ok "the window is 2692x200, the game's 1346x100 at 200 %"
  click 1
  ruler_lit_twice() { test "$(region white 120 66 2572 2)" -ge 5120; }
  eventually 3 ruler_lit_twice || fail "no ruler two pixels thick"
  # Between two ticks (at x 120 and 320), rows 56 to 75 hold the ruler alone.
  [[ $(region lit 130 56 180 20) == 360 && $(region white 130 56 180 20) == 360 ]] ||
    fail "the ruler is blurred: $("$X_PROBE" region "$window" 130 56 180 20)"
  ok "the ruler is two rows of white and nothing else"
  local top bottom
  top=$(region top 0 0 400 44)
  bottom=$(region bottom 0 0 400 44)
  ((bottom - top >= 20)) || fail "the figure is $((bottom - top + 1)) rows high, not drawn at 200 %"
  ok "the figure is drawn at 200 % ($((bottom - top + 1)) rows)"
  xdotool key --window "$window" Escape
  expect_exit_status 0 "Escape"
}

case ${1:-} in
  title_speed | icon | retry_in_the_air | keys | click_back | sound | sound_without_the_class_scheduler | \
    voices_carried | voices_beside_the_exe | overlap | bad_voices | bad_voices_beside_the_exe | no_sound_device | \
    no_xinput)
    start_xvfb 1366x768 && "$1"
    ;;
  display_at_200_percent) start_xvfb 2732x768 && "$1" ;;
  cannot_start | resources) "$1" ;;
  *) fail "unknown case '$*'" ;;
esac
