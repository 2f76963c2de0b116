#!/usr/bin/env python3
"""Writes the ride's sounds into Content/Audio, 16-bit PCM mono at 22050 Hz,
from seeded noise and sine partials, so every run writes the same bytes:

    BoardLoop.wav  2 s of the board hissing over snow, which loops seamlessly
    Crash.wav      a tumble: a low thump and a crunch of snow fading out
    Landing.wav    a short soft thump
    Pickup.wav     two quick rising tones
    TrickBeep.wav  a short high beep

The files are committed; run this again only to change the sounds:

    python3 Tools/DataBuilder/make_ride_sounds.py [Content/Audio]
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_wav  # noqa: E402

RATE = 22050


def write(path, samples):
    write_wav(path, (max(-32767, min(32767, int(round(32767 * s)))) for s in samples), RATE)


def noise(count, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(count)]


def low_pass(values, amount, wrap=False):
    """One-pole smoothing; with `wrap` the filter runs twice round the loop so
    that the end flows into the start."""
    out = list(values)
    state = 0.0
    rounds = 2 if wrap else 1
    for _ in range(rounds):
        for i, v in enumerate(values):
            state += amount * (v - state)
            out[i] = state
    return out


def board_loop():
    count = RATE * 2
    hiss = low_pass(noise(count, 11), 0.35, wrap=True)
    rumble = low_pass(noise(count, 12), 0.02, wrap=True)
    samples = []
    for i in range(count):
        t = i / count
        # Whole cycles of the swell over the loop, so the ends meet.
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * 2 * t)
        samples.append(0.35 * swell * hiss[i] + 1.6 * rumble[i])
    peak = max(abs(s) for s in samples)
    return [0.5 * s / peak for s in samples]


def crash():
    count = int(RATE * 0.8)
    crunch = low_pass(noise(count, 21), 0.5)
    samples = []
    for i in range(count):
        t = i / RATE
        attack = min(1.0, t / 0.004)
        thump = math.sin(2 * math.pi * (70 - 30 * t) * t) * math.exp(-t * 9.0)
        grains = crunch[i] * math.exp(-t * 5.0) * (0.6 + 0.4 * math.sin(2 * math.pi * 23 * t))
        samples.append(attack * (0.55 * thump + 0.45 * grains))
    return samples


def landing():
    count = int(RATE * 0.3)
    puff = low_pass(noise(count, 31), 0.25)
    samples = []
    for i in range(count):
        t = i / RATE
        attack = min(1.0, t / 0.003)
        thump = math.sin(2 * math.pi * 90 * t) * math.exp(-t * 22.0)
        samples.append(attack * (0.5 * thump + 0.3 * puff[i] * math.exp(-t * 16.0)))
    return samples


def tones(parts, seconds):
    """parts: (start, frequency) pairs; each tone rings until the next."""
    count = int(RATE * seconds)
    samples = []
    for i in range(count):
        t = i / RATE
        value = 0.0
        for start, frequency in parts:
            if t >= start:
                local = t - start
                envelope = min(1.0, local / 0.004) * math.exp(-local * 18.0)
                value += envelope * (0.7 * math.sin(2 * math.pi * frequency * local) +
                                     0.2 * math.sin(2 * math.pi * 2 * frequency * local))
        samples.append(0.45 * value)
    return samples


def trick_beep():
    count = int(RATE * 0.12)
    samples = []
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, t / 0.003) * min(1.0, (0.12 - t) / 0.02)
        samples.append(0.4 * envelope * math.sin(2 * math.pi * 1760 * t))
    return samples


def main(folder):
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "BoardLoop.wav"), board_loop())
    write(os.path.join(folder, "Crash.wav"), crash())
    write(os.path.join(folder, "Landing.wav"), landing())
    write(os.path.join(folder, "Pickup.wav"), tones([(0.0, 988.0), (0.07, 1319.0)], 0.3))
    write(os.path.join(folder, "TrickBeep.wav"), trick_beep())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Audio")
