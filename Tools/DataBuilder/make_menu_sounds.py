#!/usr/bin/env python3
"""Writes the menu's two run-end sounds into Content/Audio: Result.wav, played
when the results page opens (a rising three-note arpeggio, 0.6 s), and
Fail.wav, played when a run fails (a falling two-note figure, 0.5 s), both
16-bit PCM mono at 22050 Hz, made from sine partials like the chime. The files
are committed; run this again only to change the sounds:

    python3 Tools/DataBuilder/make_menu_sounds.py [Content/Audio]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_wav  # noqa: E402

RATE = 22050

# (start s, length s, frequency Hz) of each note.
RESULT = [(0.0, 0.2, 523.25), (0.15, 0.2, 659.25), (0.3, 0.3, 783.99)]
FAIL = [(0.0, 0.22, 392.0), (0.2, 0.3, 293.66)]


def samples(notes):
    total = max(start + length for start, length, _ in notes)
    for i in range(int(RATE * total)):
        t = i / RATE
        value = 0.0
        for start, length, frequency in notes:
            local = t - start
            if 0 <= local < length:
                envelope = min(1.0, local / 0.005) * min(1.0, (length - local) / 0.02) * math.exp(-local * 6.0)
                value += envelope * (0.6 * math.sin(2 * math.pi * frequency * local) +
                                     0.2 * math.sin(4 * math.pi * frequency * local))
        yield int(round(32767 * 0.45 * max(-1.0, min(1.0, value))))


def write(path, notes):
    write_wav(path, samples(notes), RATE)


def main(folder):
    write(os.path.join(folder, "Result.wav"), RESULT)
    write(os.path.join(folder, "Fail.wav"), FAIL)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Audio")
