#!/usr/bin/env python3
"""Writes the menu's pictures into Content/Textures/Menu, each at the size the
menu shows it: the logo, the hub's credits button and corner badge, the link
grid's backdrop, the how-to-play picture, the reset warning, the lock, the
shop's backdrop, the results badge and its two notices, three medal icons and
three medal banners, and the backgrounds of the menu's styles. Every picture
comes from shapes and a seeded speckle, so every run writes the same bytes.
The files are committed; run this again only to change them:

    python3 Tools/DataBuilder/make_menu_textures.py [Content/Textures/Menu]
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import png  # noqa: E402
from make_game_textures import mix  # noqa: E402

GOLD = (236, 190, 40)
SILVER = (200, 205, 215)
BRONZE = (190, 115, 55)
# By the game's medal numbers less one: gold is medal 1, bronze medal 3.
MEDALS = [GOLD, SILVER, BRONZE]
SKY = (120, 170, 225)
SNOW = (245, 248, 252)
NAVY = (24, 36, 70)
RED = (205, 45, 45)
GREEN = (45, 160, 80)


class Canvas:
    def __init__(self, name, width, height, colour):
        self.rng = random.Random(name)
        self.width = width
        self.height = height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def fill(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.rows[y][x] = colour

    def gradient(self, top, bottom):
        for y in range(self.height):
            colour = mix(top, bottom, y / max(1, self.height - 1))
            self.rows[y] = [colour] * self.width

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def disc(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r0, r1, colour):
        self.fill(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, colour)

    def triangle(self, a, b, c, colour):
        def side(p, q, x, y):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

        def inside(x, y):
            s = [side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)]
            return all(v >= 0 for v in s) or all(v <= 0 for v in s)

        self.fill(inside, colour)

    def star(self, cx, cy, r, colour):
        points = []
        for k in range(10):
            angle = -math.pi / 2 + k * math.pi / 5
            radius = r if k % 2 == 0 else r * 0.45
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
        for k in range(10):
            self.triangle((cx, cy), points[k], points[(k + 1) % 10], colour)

    def speckle(self, amount, strength):
        for _ in range(int(self.width * self.height * amount)):
            x = self.rng.randrange(self.width)
            y = self.rng.randrange(self.height)
            self.rows[y][x] = mix(self.rows[y][x], (255, 255, 255), strength)

    def border(self, thickness, colour):
        t = thickness
        self.fill(lambda x, y: x < t or y < t or x > self.width - t or y > self.height - t, colour)

    def save(self, folder, name):
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(self.width, self.height, [[c for p in row for c in p] for row in self.rows]))


def mountains(canvas, base, peak, snow):
    w, h = canvas.width, canvas.height
    for k, (cx, top) in enumerate([(0.25, 0.25), (0.6, 0.1), (0.9, 0.35)]):
        apex = (cx * w, top * h)
        canvas.triangle(apex, (cx * w - 0.45 * w, h), (cx * w + 0.45 * w, h), mix(base, peak, k / 2))
        cap = 0.18 * h
        canvas.triangle(apex, (apex[0] - cap, apex[1] + cap), (apex[0] + cap, apex[1] + cap), snow)


def logo():
    c = Canvas("logo", 200, 88, SKY)
    c.gradient((70, 120, 200), (170, 210, 245))
    mountains(c, (60, 80, 120), (110, 130, 170), SNOW)
    c.rect(10, 52, 190, 80, NAVY)
    # A board carving across the banner.
    c.fill(lambda x, y: ((x - 100) / 70) ** 2 + ((y - 66) / 7) ** 2 <= 1, RED)
    c.fill(lambda x, y: ((x - 100) / 62) ** 2 + ((y - 66) / 3) ** 2 <= 1, SNOW)
    c.border(2, SNOW)
    return c


def credits_button():
    c = Canvas("credits", 105, 33, NAVY)
    for k in range(3):
        c.disc(20 + 32 * k, 16.5, 8, [RED, GOLD, GREEN][k])
    c.border(2, SNOW)
    return c


def corner_badge():
    c = Canvas("badge", 64, 64, NAVY)
    c.disc(32, 32, 30, GOLD)
    c.disc(32, 32, 24, RED)
    c.triangle((32, 12), (14, 48), (50, 48), SNOW)
    return c


def links():
    c = Canvas("links", 300, 256, NAVY)
    c.gradient((30, 45, 85), (15, 20, 45))
    # A 3 x 4 grid of tiles under the invisible link buttons.
    for row in range(4):
        for col in range(3):
            x0, y0 = 10 + col * 97, 8 + row * 62
            colour = mix(SKY, GOLD, ((row * 3 + col) * 5 % 12) / 11)
            c.rect(x0, y0, x0 + 87, y0 + 54, colour)
            c.disc(x0 + 43.5, y0 + 27, 15, SNOW)
    return c


def controls():
    c = Canvas("controls", 512, 256, SKY)
    c.gradient((110, 160, 215), (225, 235, 245))
    # A device held sideways, tilted, with arrows each way.
    c.fill(lambda x, y: abs((x - 256) * 0.97 + (y - 128) * 0.26) < 110 and
           abs(-(x - 256) * 0.26 + (y - 128) * 0.97) < 60, NAVY)
    c.fill(lambda x, y: abs((x - 256) * 0.97 + (y - 128) * 0.26) < 90 and
           abs(-(x - 256) * 0.26 + (y - 128) * 0.97) < 46, SNOW)
    c.triangle((40, 128), (90, 90), (90, 166), RED)
    c.triangle((472, 128), (422, 90), (422, 166), RED)
    c.disc(256, 230, 16, GREEN)
    return c


def warning():
    c = Canvas("warning", 64, 64, NAVY)
    c.triangle((32, 4), (2, 60), (62, 60), GOLD)
    c.rect(29, 20, 35, 44, NAVY)
    c.rect(29, 48, 35, 54, NAVY)
    return c


def lock():
    c = Canvas("lock", 40, 40, NAVY)
    c.ring(20, 16, 7, 11, SILVER)
    c.rect(8, 18, 32, 36, GOLD)
    c.disc(20, 25, 3, NAVY)
    c.rect(19, 25, 21, 31, NAVY)
    return c


def shop_background():
    c = Canvas("shop", 480, 320, SKY)
    c.gradient((40, 70, 130), (150, 190, 235))
    mountains(c, (70, 90, 130), (120, 140, 180), SNOW)
    c.rect(0, 260, 480, 320, SNOW)
    c.speckle(0.01, 0.6)
    return c


def result_badge():
    c = Canvas("result", 128, 128, NAVY)
    c.disc(64, 64, 60, GOLD)
    c.disc(64, 64, 50, NAVY)
    c.star(64, 64, 42, SNOW)
    return c


def new_best():
    c = Canvas("newbest", 64, 64, NAVY)
    c.star(32, 33, 29, GOLD)
    return c


def level_unlock():
    c = Canvas("unlock", 64, 64, NAVY)
    c.ring(24, 20, 9, 14, SILVER)
    c.rect(31, 14, 40, 22, NAVY)
    c.rect(10, 26, 54, 58, GREEN)
    c.triangle((32, 32), (20, 46), (44, 46), SNOW)
    return c


def medal_icon(g):
    c = Canvas(f"medal-{g}", 40, 40, NAVY)
    c.triangle((10, 0), (20, 0), (20, 18), RED)
    c.triangle((30, 0), (20, 0), (20, 18), (40, 80, 180))
    c.disc(20, 25, 14, MEDALS[g])
    c.ring(20, 25, 9, 11, mix(MEDALS[g], (255, 255, 255), 0.5))
    return c


def medal_banner(g):
    c = Canvas(f"banner-{g}", 128, 64, NAVY)
    c.triangle((0, 8), (20, 32), (0, 56), MEDALS[g])
    c.triangle((128, 8), (108, 32), (128, 56), MEDALS[g])
    c.rect(14, 10, 114, 54, MEDALS[g])
    c.rect(18, 14, 110, 50, mix(MEDALS[g], NAVY, 0.35))
    # Three stars for gold, one for bronze.
    stars = 3 - g
    for k in range(stars):
        c.star(64 + (k - (stars - 1) / 2) * 28, 32, 12, SNOW)
    return c


def plain(name, width, height, colour, edge):
    c = Canvas(name, width, height, colour)
    c.border(2, edge)
    return c


PICTURES = {
    "Logo": logo,
    "CreditsButton": credits_button,
    "CornerBadge": corner_badge,
    "Links": links,
    "Controls": controls,
    "Warning": warning,
    "Lock": lock,
    "ShopBackground": shop_background,
    "ResultBadge": result_badge,
    "NewBest": new_best,
    "LevelUnlock": level_unlock,
    "MedalIcon1": lambda: medal_icon(0),
    "MedalIcon2": lambda: medal_icon(1),
    "MedalIcon3": lambda: medal_icon(2),
    "MedalBanner1": lambda: medal_banner(0),
    "MedalBanner2": lambda: medal_banner(1),
    "MedalBanner3": lambda: medal_banner(2),
    # Style backgrounds, stretched over their rectangles.
    "StyleButton": lambda: plain("button", 32, 32, (40, 120, 200), SNOW),
    "StyleInactive": lambda: plain("inactive", 32, 32, (110, 115, 125), (160, 165, 175)),
    "StylePanel": lambda: plain("panel", 32, 32, (30, 40, 70), (60, 80, 130)),
    "StyleFrame": lambda: plain("frame", 32, 32, (20, 28, 55), GOLD),
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, make in PICTURES.items():
        make().save(folder, name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Textures/Menu")
