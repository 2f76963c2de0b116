#!/usr/bin/env python3
"""Writes the game's item textures into Content/Textures: the thirteen rider
suits (Riders/Rider00.png to Rider12.png) and the thirteen board decks
(Boards/Board00.png to Board12.png), and the screen fader's black (Fade.png).
Each picture comes from a seeded pattern,
so every run writes the same bytes. Item 12 of each kind is the special gold
one. The files are committed; run this again only to change them:

    python3 Tools/DataBuilder/make_game_textures.py [Content/Textures]
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import png  # noqa: E402

SIZE = 64

# Base and accent colours of the suits and decks, item 0 first; item 12 is gold.
PALETTE = [
    ((200, 40, 40), (250, 240, 230)),
    ((40, 90, 200), (240, 240, 250)),
    ((30, 150, 70), (250, 230, 60)),
    ((240, 140, 20), (40, 40, 50)),
    ((130, 50, 170), (120, 230, 230)),
    ((30, 30, 40), (230, 60, 120)),
    ((240, 240, 245), (60, 110, 220)),
    ((20, 160, 170), (250, 250, 250)),
    ((160, 110, 60), (240, 220, 170)),
    ((230, 70, 150), (250, 240, 120)),
    ((90, 100, 110), (250, 120, 40)),
    ((60, 40, 150), (200, 230, 40)),
    ((220, 170, 30), (255, 245, 190)),
]
PATTERNS = ["stripes", "chevrons", "checks", "dots", "bands", "diagonal"]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def accent_at(pattern, x, y, period, rng_offset):
    if pattern == "stripes":
        return (x + rng_offset) % period < period // 3
    if pattern == "chevrons":
        return (abs(x - SIZE // 2) + y + rng_offset) % period < period // 3
    if pattern == "checks":
        return ((x // period) + (y // period)) % 2 == 0
    if pattern == "dots":
        cx = (x % period) - period // 2
        cy = (y % period) - period // 2
        return cx * cx + cy * cy <= (period // 4) ** 2
    if pattern == "bands":
        return (y + rng_offset) % period < period // 2
    return (x + y + rng_offset) % period < period // 3


def picture(kind, index):
    rng = random.Random(f"{kind}-{index}")
    base, accent = PALETTE[index]
    pattern = PATTERNS[rng.randrange(len(PATTERNS))] if index != 12 else "diagonal"
    period = rng.choice([8, 12, 16])
    offset = rng.randrange(period)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            colour = accent if accent_at(pattern, x, y, period, offset) else base
            # A soft vertical shade and a little grain, as cloth or lacquer.
            shade = 0.85 + 0.15 * (1 - y / (SIZE - 1))
            grain = rng.uniform(-0.04, 0.04)
            colour = tuple(max(0, min(255, int(c * (shade + grain)))) for c in colour)
            if kind == "Board" and (x < 2 or x >= SIZE - 2 or y < 2 or y >= SIZE - 2):
                colour = mix(colour, (20, 20, 20), 0.7)
            row.extend(colour)
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main(folder):
    with open(os.path.join(folder, "Fade.png"), "wb") as out:
        out.write(png(8, 8, [[0] * 24] * 8))
    for kind, sub in (("Rider", "Riders"), ("Board", "Boards")):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
        for index in range(13):
            with open(os.path.join(folder, sub, f"{kind}{index:02d}.png"), "wb") as out:
                out.write(picture(kind, index))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Textures")
