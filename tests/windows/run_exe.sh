#!/usr/bin/env bash
# Runs the Windows exe under wine as the end-to-end tests run the desktop
# program, so that tests/e2e/lib.sh drives it alike: in the working folder,
# on $DISPLAY, with what it plays recorded to $SDL_DISKAUDIOFILE (where the
# desktop program writes its sound in the tests) and its exit status passed
# on. Wine plays through PulseAudio, to a null sink of a server of its own,
# whose monitor is recorded raw (s16le, 44.1 kHz, stereo). The server shares
# no memory with its clients: with shared memory, handing the game's blocks
# on to the recorder takes a fallback that PulseAudio logs as a bug of its
# own on every run, and such a server once aborted under the game.
# Set by tests/windows/CMakeLists.txt: WINDOWS_EXE, WINE_TEMPLATE (the warm
# prefix, make_prefix.sh) and WINE_RUNS (where the copies go).
# Arguments, if any, are another exe and its own arguments, run in the exe's
# place (a test program built with it, such as decode_voice.exe).
# Optional: WINE_LOG_PIXELS (a display scale: 96 is 100 %, 192 200 %),
# NO_SOUND_SERVER=1 (no PulseAudio: the exe finds no audio device),
# WINE_DLL_OVERRIDES (more of wine's DLL overrides, "avrt=" to have none), and
# for the gamepads: XINPUT_STAND_IN, the stand-in XInput DLL
# (tests/windows/xinput/) to load beside a copy of the exe in place of wine's
# own, as XINPUT_STAND_IN_AS says (xinput1_4, the default, or xinput9_1_0,
# which the exe loads only where xinput1_4 will not: that one is then kept
# from loading), with QUIMBLEROO_TEST_PADS the file of the pads it reports;
# NO_XINPUT=1 keeps both DLLs from loading.
# X_PROBE (tests/e2e/x_probe) keeps the windows' WM_STATE, as a window
# manager would.
set -euo pipefail

run=$(mktemp -d -p "$WINE_RUNS")
wine_pid=
record_pid=
pulse_pid=
wm_state_pid=
export WINEPREFIX=$run/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${WINE_DLL_OVERRIDES:+;$WINE_DLL_OVERRIDES}"

stop() {
  local pid
  for pid in $wine_pid $record_pid $wm_state_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  wineserver --kill 2>/dev/null || true
  [[ -n $pulse_pid ]] && { kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null || true; }
  rm -rf "$run"
}
trap stop EXIT
trap 'exit 143' TERM INT

exe=$WINDOWS_EXE
if [[ -n ${XINPUT_STAND_IN:-} ]]; then
  stand_in_as=${XINPUT_STAND_IN_AS:-xinput1_4}
  mkdir "$run/exe"
  cp "$exe" "$run/exe/"
  cp "$XINPUT_STAND_IN" "$run/exe/$stand_in_as.dll"
  exe=$run/exe/${exe##*/}
  WINEDLLOVERRIDES+=";$stand_in_as=n"
  [[ $stand_in_as == xinput1_4 ]] || WINEDLLOVERRIDES+=";xinput1_4=d"
fi
if [[ ${NO_XINPUT:-} == 1 ]]; then WINEDLLOVERRIDES+=";xinput1_4,xinput9_1_0=d"; fi

# A prefix of its own: hard links to the warm one, but the registry, which
# wine rewrites, copied.
cp -al "$WINE_TEMPLATE" "$WINEPREFIX"
for reg in "$WINEPREFIX"/*.reg; do
  cp --remove-destination "$WINE_TEMPLATE/${reg##*/}" "$reg"
done

if [[ ${NO_SOUND_SERVER:-} != 1 ]]; then
  mkdir -p "$run/pulse"
  export PULSE_RUNTIME_PATH=$run/pulse PULSE_STATE_PATH=$run/pulse PULSE_SERVER=unix:$run/pulse/socket
  pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes -n \
    --load="module-null-sink sink_name=game rate=44100 channels=2" \
    --load="module-native-protocol-unix socket=$run/pulse/socket auth-anonymous=1" \
    --log-target=stderr --log-level=error </dev/null >/dev/null 2>"$run/pulse.log" &
  pulse_pid=$!
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl info >/dev/null 2>&1 || { cat "$run/pulse.log" >&2; echo "run_exe.sh: PulseAudio did not start" >&2; exit 1; }
  if [[ -n ${SDL_DISKAUDIOFILE:-} ]]; then
    parecord --raw --device=game.monitor --format=s16le --rate=44100 --channels=2 \
      --latency-msec=20 "$SDL_DISKAUDIOFILE" </dev/null >/dev/null 2>&1 &
    record_pid=$!
    # The recording starts with a hiccup of its own: the exe is started only
    # once it runs steady, with the first of its silence written.
    for _ in $(seq 200); do [[ -s $SDL_DISKAUDIOFILE ]] && break; sleep 0.05; done
    [[ -s $SDL_DISKAUDIOFILE ]] || { echo "run_exe.sh: the recording did not start" >&2; exit 1; }
  fi
else
  export PULSE_SERVER=unix:$run/no-server
fi

# The display's scale, in the copy's registry before wine starts: as Windows
# takes a new scale from the next sign-in, wine 10 gives each display the
# scale of the session that first listed the displays.
if [[ -n ${WINE_LOG_PIXELS:-} ]]; then
  log_pixels="\"LogPixels\"=dword:$(printf %08x "$WINE_LOG_PIXELS")"
  sed -i '/^\[Control Panel\\\\Desktop\] /a '"$log_pixels" "$WINEPREFIX/user.reg"
  grep -qxF "$log_pixels" "$WINEPREFIX/user.reg" || { echo "run_exe.sh: no display scale set" >&2; exit 1; }
fi
# There is no window manager, and wine 10 ignores the focus going to or from
# a window it has mapped until a window manager has set its WM_STATE.
if [[ -n ${DISPLAY:-} ]]; then
  "$X_PROBE" wm_state >"$run/wm_state" 2>&1 &
  wm_state_pid=$!
  wm_state_listens() { [[ -s $run/wm_state ]]; }
  for _ in $(seq 200); do wm_state_listens && break; sleep 0.05; done
  wm_state_listens || { echo "run_exe.sh: x_probe wm_state did not start" >&2; exit 1; }
fi
# The wine server and its services, started apart with no output of ours.
wineboot </dev/null >/dev/null 2>&1

status=0
wine "${@:-$exe}" </dev/null &
wine_pid=$!
wait "$wine_pid" || status=$?
wine_pid=
# A sound server that ended under the game leaves the game's sound unchecked:
# what the server said of it is the test's best clue.
if [[ -n $pulse_pid ]] && ! kill -0 "$pulse_pid" 2>/dev/null; then
  echo "run_exe.sh: the sound server ended while the game ran; its log:" >&2
  cat "$run/pulse.log" >&2
  pulse_pid=
fi
exit "$status"
