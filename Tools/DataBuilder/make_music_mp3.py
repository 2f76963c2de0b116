#!/usr/bin/env python3
"""Writes the MP3 files the music track plays, encoding a generated tone with
lame (MPEG-1 Layer III, 44100 Hz mono, constant bit rate, no leading
Info/Xing frame, no ID3 tag, so the files hold nothing but audio frames).
The files are committed; run this again only to change the sound:

    python3 Tools/DataBuilder/make_music_mp3.py music Content/Audio/Music.mp3
    python3 Tools/DataBuilder/make_music_mp3.py fixture Tests/Audio/Fixtures/Tone440.mp3

"music" is the first level's background loop: four seconds of a slow arpeggio
whose notes start and end on silence, so the loop point does not click; at
128 kbit/s, so that the music track's smallest buffer (16 KiB) holds about a
second and the played buffers are refilled early on.
"fixture" is the tests' clip: half a second of a steady 440 Hz sine at half
scale at 64 kbit/s (21 frames of 1152 samples after lame's padding).
"""

import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_wav  # noqa: E402

RATE = 44100


def music_samples():
    # A minor arpeggio, one note per half second, each with a soft attack and
    # release so that every note boundary (and the loop point) is silent.
    notes = [220.0, 261.63, 329.63, 440.0, 329.63, 261.63, 220.0, 164.81]
    note_len = RATE // 2
    for freq in notes:
        for i in range(note_len):
            t = i / RATE
            attack = min(1.0, t / 0.02)
            release = min(1.0, (note_len - i) / (0.08 * RATE))
            value = 0.7 * math.sin(2 * math.pi * freq * t) + 0.2 * math.sin(2 * math.pi * 2 * freq * t)
            yield int(round(32767 * 0.35 * attack * release * value))


def fixture_samples():
    for i in range(RATE // 2):
        yield int(round(32767 * 0.5 * math.sin(2 * math.pi * 440.0 * i / RATE)))


def encode(samples, path, kbps):
    with tempfile.TemporaryDirectory() as folder:
        wav_path = os.path.join(folder, "in.wav")
        write_wav(wav_path, samples, RATE)
        # -t: no Info/Xing frame; --cbr: every frame the same size but for
        # the pad byte; -m m: mono; --resample keeps 44100 Hz (MPEG-1).
        subprocess.run(
            ["lame", "--quiet", "-t", "--cbr", "-b", str(kbps), "-m", "m", "--resample", "44.1", wav_path, path],
            check=True,
        )


def main(argv):
    if len(argv) != 3 or argv[1] not in ("music", "fixture"):
        sys.exit("usage: make_music_mp3.py music|fixture OUT.mp3")
    if argv[1] == "music":
        encode(music_samples(), argv[2], 128)
    else:
        encode(fixture_samples(), argv[2], 64)


if __name__ == "__main__":
    main(sys.argv)
