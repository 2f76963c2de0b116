#!/usr/bin/env python3
"""Writes Content/Audio/Chime.wav, the first level's start chime: a quarter
second of two sine partials (880 and 1320 Hz) fading out, 16-bit PCM mono at
22050 Hz. The file is committed; run this again only to change the sound:

    python3 Tools/DataBuilder/make_chime_wav.py Content/Audio/Chime.wav
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_wav  # noqa: E402

RATE = 22050
SECONDS = 0.25


def samples():
    count = int(RATE * SECONDS)
    for i in range(count):
        t = i / RATE
        # A short attack so that the first sample does not click.
        envelope = min(1.0, t / 0.005) * math.exp(-t * 14.0)
        value = 0.6 * math.sin(2 * math.pi * 880 * t) + 0.25 * math.sin(2 * math.pi * 1320 * t)
        yield int(round(32767 * 0.5 * envelope * value))


def main(path):
    write_wav(path, samples(), RATE)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Audio/Chime.wav")
