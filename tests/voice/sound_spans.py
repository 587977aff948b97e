#!/usr/bin/python3
"""The stretches of sound in a recording of a kit's sound, one a line.

    sound_spans.py RECORDING [FROM_BYTE]

RECORDING is raw s16le stereo at 44.1 kHz: the sound server's recording of
the Windows exe or of a browser, or what SDL's disk audio driver wrote of the
desktop kit's mix. Each stretch is printed as its start and its length, in
ms from FROM_BYTE (where the test began listening; 0 if not given), as
"START LENGTH". A stretch is sound (a sample of the first channel louder
than LOUD) with nothing longer than GAP_MS of silence within it, so that a
voice's quiet moments do not split it, while two voices played apart are
two. The last line is "END" and how long the recording runs from FROM_BYTE.
"""
import sys
from array import array

RATE = 44100
LOUD = 64  # -54 dBFS: far above any rounding, below the voices' onsets
GAP_MS = 150


def main():
    path = sys.argv[1]
    start = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    with open(path, "rb") as recording:
        recording.seek(start - start % 4)
        data = recording.read()
    left = array("h", data[: len(data) // 4 * 4])[::2]
    gap = GAP_MS * RATE // 1000
    spans = []
    for index, sample in enumerate(left):
        if abs(sample) <= LOUD:
            continue
        if spans and index - spans[-1][1] <= gap:
            spans[-1][1] = index
        else:
            spans.append([index, index])
    for first, last in spans:
        print(first * 1000 // RATE, (last - first + 1) * 1000 // RATE)
    print("END", len(left) * 1000 // RATE)


if __name__ == "__main__":
    main()
