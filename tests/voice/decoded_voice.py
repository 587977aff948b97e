#!/usr/bin/python3
"""Checks a kit's decoding of a voice against the voice's MP3 file.

    decoded_voice.py DECODED CHANNELS RATE VOICE.mp3

DECODED is raw s16le, CHANNELS interleaved at RATE, as the kit decoded the
file (its first channel is checked). The kit's decoding is the sound alone,
without the encoder's gap that the file's LAME header gives: exactly as many
samples as the header counts for the sound, the first above -60 dBFS within
2 ms of the start, and sample for sample (within what MP3 decoders round
apart) sox's decoding with the gap cut off. sox keeps the gap whole: the
header's frame as a frame of silence, then the encoder's delay, behind its
decoder's own 529 samples. Prints what it measured.

Also a module: the header's numbers (lame_gap) and sox's decoding without the
gap (sound_by_sox), for the tests that compare recordings with a voice.
"""
import subprocess
import sys
from array import array

ROUNDING = 3  # MP3 decoders round apart by 2 or so
DECODER_DELAY = 529  # samples a decoder's synthesis filter bank holds back
QUIET = 33  # -60 dBFS in 16 bits
ONSET_MS = 2


def lame_gap(path):
    """(delay, padding, sound frames, samples per frame, rate, channels) from the
    LAME header in the file's first frame, read here on its own."""
    data = open(path, "rb").read()
    at = 0
    if data[:3] == b"ID3":
        at = 10 + sum((data[6 + i] & 0x7F) << (21 - 7 * i) for i in range(4))
    while not (data[at] == 0xFF and data[at + 1] & 0xE0 == 0xE0):
        at += 1
    version, protected, mode = (data[at + 1] >> 3) & 3, not data[at + 1] & 1, data[at + 3] >> 6
    mpeg1 = version == 3
    rate = (44100, 48000, 32000)[(data[at + 2] >> 2) & 3] // (1 if mpeg1 else 2 if version == 2 else 4)
    channels = 1 if mode == 3 else 2
    side = (17 if channels == 1 else 32) if mpeg1 else (9 if channels == 1 else 17)
    tag = at + 4 + (2 if protected else 0) + side
    if data[tag : tag + 4] not in (b"Xing", b"Info"):
        sys.exit(f"{path} has no Xing or Info tag")
    flags = int.from_bytes(data[tag + 4 : tag + 8], "big")
    fields = tag + 8
    frames = int.from_bytes(data[fields : fields + 4], "big")
    for flag, size in ((1, 4), (2, 4), (4, 100), (8, 4)):
        fields += size if flags & flag else 0
    delay = data[fields + 21] << 4 | data[fields + 22] >> 4
    padding = (data[fields + 22] & 0x0F) << 8 | data[fields + 23]
    return delay, padding, frames, 1152 if mpeg1 else 576, rate, channels


def sound_by_sox(path):
    """The first channel of sox's decoding of the file, with the gap cut off
    in front (sox ends a little early, so nothing needs cutting after)."""
    delay, _, _, samples_per_frame, _, channels = lame_gap(path)
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-"],
                         check=True, capture_output=True).stdout
    decoded = array("h", raw[: len(raw) // (2 * channels) * 2 * channels])[::channels]
    return decoded[samples_per_frame + delay + DECODER_DELAY :]


def main(decoded_path, channels, rate, voice_path):
    channels, rate = int(channels), int(rate)
    delay, padding, frames, samples_per_frame, file_rate, _ = lame_gap(voice_path)
    raw = open(decoded_path, "rb").read()
    decoded = array("h", raw[: len(raw) // (2 * channels) * 2 * channels])[::channels]
    sound = frames * samples_per_frame - delay - padding
    zeros = next((i for i, v in enumerate(decoded) if v != 0), len(decoded))
    onset = next((i for i, v in enumerate(decoded) if abs(v) >= QUIET), None)
    onset_ms = "never" if onset is None else f"{onset * 1000 / rate:.2f} ms"
    print(f"{voice_path}: LAME delay {delay}, padding {padding}; decoded {len(decoded)} samples "
          f"(the sound is {sound}), {zeros} zeros in front, above -60 dBFS at {onset_ms}")
    if rate != file_rate:
        sys.exit(f"decoded at {rate} Hz, not the file's {file_rate}")
    if onset is None or onset * 1000 > ONSET_MS * rate:
        sys.exit(f"the voice does not sound within {ONSET_MS} ms of its start")
    if len(decoded) != sound:
        sys.exit(f"{len(decoded) - sound:+} samples beside the sound's {sound}: the gap is not cut exactly")
    reference = sound_by_sox(voice_path)
    apart = next((i for i, (a, b) in enumerate(zip(decoded, reference)) if abs(a - b) > ROUNDING), None)
    if apart is not None:
        sys.exit(f"at sample {apart} the decoding has {decoded[apart]}, sox's {reference[apart]}")
    print(f"the sound alone, sample for sample as sox's over its {min(len(reference), sound)}")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
