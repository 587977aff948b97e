#!/usr/bin/env bash
# M mutes and unmutes, heard in what the game plays (SDL's disk audio for the
# desktop program, the sound server's recording for the Windows exe): M
# pressed while the flight voice plays silences it at once, the next charge
# and flight are silent, and after M again the next charge is heard.
source "$(dirname "$0")/lib.sh"

# The stretches of sound recorded since byte FROM: "START LENGTH" in ms, and
# "END" with the recording's length (tests/voice/sound_spans.py).
spans() { "$(dirname "$0")/../voice/sound_spans.py" "$e2e_tmp/audio.pcm" "$1"; }
spans_since() { spans "$1" | grep -vc '^END' || true; }
# How long sound was heard since byte FROM, in ms, in all.
heard_ms() { spans "$1" | awk '$1 != "END" { sum += $2 } END { print sum + 0 }'; }
heard_for() { (($(heard_ms "$1") >= $2)); }
recorded() { stat -c %s "$e2e_tmp/audio.pcm"; }
# 176400 bytes a second: 44.1 kHz, stereo, 16 bits.
recorded_for() { (($(recorded) >= $1 + $2 * 1764 / 10)); }
# Silent at the end for MS ms: the last stretch ended that long ago.
silent_for() {
  spans "$1" | awk -v ms="$2" '$1 == "END" { end = $2; next } { last = $1 + $2 } END { exit !(end - last >= ms) }'
}

start_xvfb 1366x768
start_game
click 1
eventually 3 ruler_lit || fail "no Ready scene after the click"

# A charge long enough that its voice (0.52 s) has ended, then the flight
# voice (1.71 s), M pressed as soon as that is heard. The voices heard whole
# sound for 2230 ms as sound_spans.py reckons them (2224 to 2231 measured);
# M cuts the flight voice short, however late a busy machine lets it come
# within the voice's 1.7 s. A busy machine may also hold a voice back (the
# sound server plays silence meanwhile), so what is heard is reckoned in
# all, wherever it falls.
from=$(recorded)
xdotool mousedown 1
hold_the_charge_for 60
xdotool mouseup 1
eventually 10 heard_for "$from" 570 || fail "the charge and flight voices were not heard: $(spans "$from" | tr '\n' ';')"
xdotool key --window "$window" m
eventually 10 silent_for "$from" 700 || fail "the flight voice went on after M: $(spans "$from" | tr '\n' ';')"
heard=$(heard_ms "$from")
((heard < 2130)) || fail "after M, $heard ms heard of the voices' 2230: $(spans "$from" | tr '\n' ';')"
ok "M silences the flight voice as it plays ($heard ms heard of the voices' 2230)"

# Muted, the next charge and flight are silent.
click 3
eventually 2 at_ready || fail "the figure did not come back"
from=$(recorded)
xdotool mousedown 1
hold_the_charge_for 60
xdotool mouseup 1
wait_for_landing "the muted jump did not land"
eventually 10 recorded_for "$from" 2500 || fail "the recording stopped"
(($(spans_since "$from") == 0)) || fail "sound while muted: $(spans "$from" | tr '\n' ';')"
ok "muted, the next charge and flight are silent"

xdotool key --window "$window" m
click 3
eventually 2 at_ready || fail "the figure did not come back after the muted jump"
from=$(recorded)
xdotool mousedown 1
eventually 5 heard_for "$from" 100 || fail "the charge voice was not heard after M again"
xdotool mouseup 1
ok "after M again the charge voice is heard"

escape_ends_cleanly
