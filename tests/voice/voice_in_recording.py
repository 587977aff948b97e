#!/usr/bin/python3
"""Checks that a recording of a kit's sound holds a voice, sample for sample.

    voice_in_recording.py RECORDING VOICE.mp3

RECORDING is raw s16le stereo at 44.1 kHz, of the voice played once in
silence: the sound server's recording of the Windows exe under wine, or what
SDL's disk audio driver wrote of the desktop kit's mix. VOICE.mp3 is the
game's file (mono, 44.1 kHz), which sox decodes for the comparison, with the
encoder's gap cut off as a kit is to cut it (decoded_voice.py). What is heard
first is the voice's first sample, every sample of it follows within what
MP3 decoders round apart, and after its last sample (as many as the file's
LAME header counts) there is silence: nothing of the gap in front, none of
the padding after.

A sound server starved by a busy machine fills the stream with silence until
data comes again, or skips ahead a little: such a dropout is passed over, and
the voice must go on after it where it stopped, give or take what was
skipped. Wine 10's stream passes through the server's resampler (at 1:1),
which rings for some samples where the silence cuts the voice off and lets
it in again, and a starved stream may stutter: a few samples of the voice
between two silences. Those are passed over too.
"""
import os
import sys
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from decoded_voice import ONSET_MS, QUIET, lame_gap, sound_by_sox  # noqa: E402

LOUD = 256  # well above any rounding, below the voice's first sound
ROUNDING = 3  # MP3 decoders round apart by 2 or so
DROPPED = range(-8, 256)  # samples a server may drop (or repeat) at a dropout
MATCH = 32  # samples that must agree to find where the voice goes on
SILENT = 16  # zero samples in a row: the server played nothing
RINGING = 64  # samples of a resampler's ringing on either side of a silence


def read(path, channels):
    data = open(path, "rb").read()
    frame = 2 * channels
    return array("h", data[: len(data) // frame * frame])[::channels]


def agree(played, at, voice, voice_at, count=MATCH):
    if at + count > len(played) or voice_at < 0 or voice_at + count > len(voice):
        return False
    return all(abs(played[at + i] - voice[voice_at + i]) <= ROUNDING for i in range(count))


def goes_on(played, at, voice, voice_at):
    """Where the voice goes on, within what a dropout may drop, if it does at played[at]."""
    return next(((at, voice_at + d) for d in DROPPED if agree(played, at, voice, voice_at + d)), None)


def resumption(played, at, voice, voice_at):
    """Where the voice goes on after a dropout that begins at played[at], or
    None when what is there is no dropout: the voice skips ahead a little, or
    silences (with the ringing around them, and what stutters between them)
    stand in for it, each beginning within RINGING samples of the last."""
    resumed = goes_on(played, at, voice, voice_at)
    silent = array("h", bytes(2 * SILENT))
    while resumed is None:
        silence = next((i for i in range(at, min(at + RINGING, len(played)))
                        if played[i : i + SILENT] == silent), None)
        if silence is None:
            return None
        while silence < len(played) and played[silence] == 0:
            silence += 1
        # The voice goes on from where it was when the silence ended.
        resumed = next((found for ringing in range(RINGING)
                        if (found := goes_on(played, silence + ringing, voice, voice_at + ringing))), None)
        at = silence
    return resumed


def main(recording_path, voice_path):
    played = read(recording_path, 2)  # both channels carry the same
    voice = sound_by_sox(voice_path)
    delay, padding, frames, samples_per_frame, _, _ = lame_gap(voice_path)
    sound = frames * samples_per_frame - delay - padding
    onset = next((i for i, v in enumerate(voice) if abs(v) >= QUIET), len(voice))
    if onset * 1000 > ONSET_MS * 44100:
        sys.exit(f"the voice itself begins with {onset * 1000 / 44100:.1f} ms below -60 dBFS")
    first = next((i for i, v in enumerate(played) if v != 0), None)
    if first is None:
        sys.exit("nothing was heard")
    # What is heard first (give or take the resampler's ringing) is the
    # voice's first sample, unless a dropout took its start.
    start = next(((at, d) for at in range(first, first + RINGING) for d in range(0, DROPPED.stop)
                  if agree(played, at, voice, d)), None)
    if start is None:
        sys.exit(f"what was heard first (at {first}) is not the voice's start")
    at, voice_at = start
    print(f"the voice is heard from its sample {voice_at}, {at - first} samples after the first sound")
    dropouts = 0
    while voice_at < len(voice):
        if at >= len(played):
            sys.exit(f"the recording ends at the voice's sample {voice_at} of {len(voice)}")
        if abs(played[at] - voice[voice_at]) <= ROUNDING:
            at, voice_at = at + 1, voice_at + 1
            continue
        resumed = resumption(played, at, voice, voice_at)
        if resumed is None:
            sys.exit(f"at the voice's sample {voice_at} the recording has {played[at]}, not "
                     f"{voice[voice_at]}, and the voice does not go on a little later")
        dropouts += 1
        at, voice_at = resumed
    # sox's decoding ends a little before the sound does; after the sound's
    # last sample, past any ringing, nothing more is heard.
    end = at + sound - len(voice)
    after = played[end + RINGING : end + 2 * RINGING]
    if len(after) < RINGING:
        sys.exit("the recording ends with the voice")
    if any(after):
        sys.exit(f"sound goes on after the voice's last sample: {list(after[:8])}...")
    print(f"the whole voice was heard, with {dropouts} dropouts of the sound server, and then silence")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
