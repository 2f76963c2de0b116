#!/usr/bin/env python3
"""Writes the board's and the props' meshes as Wavefront OBJ files into
Content/Meshes (Board, Pickup, GatePost, GateBanner, Gate, LetterGate, Rock,
Tree) and their shared palette texture, Content/Textures/Props.png: a 4 x 4
grid of flat colours that the props' texture coordinates point into, so that
one material draws every prop. The board maps its whole top and bottom onto
the board texture instead. Shapes are low-poly and seeded: every run writes
the same bytes. The files are committed; run this again only to change them:

    python3 Tools/DataBuilder/make_prop_meshes.py [Content]

Triangles wind so that the cross product of their first two edges points out
of the surface, as the engine's meshes do.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import png  # noqa: E402

# The palette's cells, row by row from the top of the image.
PALETTE = [
    ("gold", (250, 200, 40)), ("red", (210, 40, 40)), ("white", (245, 245, 250)), ("blue", (40, 90, 210)),
    ("rock", (120, 118, 115)), ("rockdark", (85, 84, 82)), ("bark", (110, 75, 45)), ("pine", (40, 110, 60)),
    ("pinedark", (25, 80, 45)), ("orange", (245, 130, 30)), ("black", (30, 30, 35)), ("yellow", (250, 240, 90)),
    ("snow", (235, 240, 250)), ("ice", (170, 210, 240)), ("green", (60, 180, 80)), ("purple", (130, 60, 180)),
]
CELLS = 4
CELL = 16


def cell_uv(colour):
    """The middle of a colour's cell (texture coordinates start at the
    bottom left)."""
    index = [name for name, _ in PALETTE].index(colour)
    column = index % CELLS
    row = index // CELLS
    return ((column + 0.5) / CELLS, 1.0 - (row + 0.5) / CELLS)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalize(v):
    length = math.sqrt(dot(v, v))
    return (v[0] / length, v[1] / length, v[2] / length) if length > 1e-12 else (0.0, 1.0, 0.0)


class Obj:
    """Flat-shaded triangles, each with its own normal and texture
    coordinates."""

    def __init__(self, comment):
        self.comment = comment
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []
        self.seen = {}

    def _index(self, table, value):
        value = tuple(round(v, 5) + 0.0 for v in value)
        seen = self.seen.setdefault(id(table), {})
        if value not in seen:
            table.append(value)
            seen[value] = len(table)
        return seen[value]

    def triangle(self, a, b, c, uv, outward=None):
        """uv: one coordinate for all corners or three. With `outward`, the
        triangle is turned to face that way."""
        normal = cross(sub(b, a), sub(c, a))
        if outward is not None and dot(normal, outward) < 0.0:
            b, c = c, b
            if isinstance(uv, list):
                uv = [uv[0], uv[2], uv[1]]
            normal = cross(sub(b, a), sub(c, a))
        n = self._index(self.normals, normalize(normal))
        uvs = uv if isinstance(uv, list) else [uv, uv, uv]
        corners = []
        for point, coordinate in zip((a, b, c), uvs):
            corners.append((self._index(self.positions, point), self._index(self.uvs, coordinate), n))
        self.faces.append(corners)

    def quad(self, a, b, c, d, uv, outward=None):
        uvs = uv if isinstance(uv, list) else [uv] * 4
        self.triangle(a, b, c, [uvs[0], uvs[1], uvs[2]], outward)
        self.triangle(a, c, d, [uvs[0], uvs[2], uvs[3]], outward)

    def text(self):
        lines = ["# " + self.comment]
        lines += ["v %g %g %g" % p for p in self.positions]
        lines += ["vt %g %g" % t for t in self.uvs]
        lines += ["vn %g %g %g" % n for n in self.normals]
        for face in self.faces:
            lines.append("f " + " ".join("%d/%d/%d" % corner for corner in face))
        return "\n".join(lines) + "\n"


def box(obj, lo, hi, colour):
    centre = tuple((a + b) / 2 for a, b in zip(lo, hi))
    uv = cell_uv(colour)
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    corners = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
               (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    for ids in ((0, 1, 2, 3), (5, 4, 7, 6), (4, 0, 3, 7), (1, 5, 6, 2), (3, 2, 6, 7), (4, 5, 1, 0)):
        points = [corners[i] for i in ids]
        face_centre = tuple(sum(p[k] for p in points) / 4 for k in range(3))
        obj.quad(*points, uv, outward=sub(face_centre, centre))


def prism(obj, bottom, top, radius_bottom, radius_top, sides, colour, cap_top=True, cap_bottom=True, turn=0.0):
    """A frustum about the y axis from height `bottom` to `top`."""
    uv = cell_uv(colour)
    ring = []
    for i in range(sides):
        angle = 2 * math.pi * i / sides + turn
        ring.append((math.cos(angle), math.sin(angle)))
    axis_bottom = (0.0, bottom, 0.0)
    axis_top = (0.0, top, 0.0)
    for i in range(sides):
        c0, s0 = ring[i]
        c1, s1 = ring[(i + 1) % sides]
        a = (c0 * radius_bottom, bottom, s0 * radius_bottom)
        b = (c1 * radius_bottom, bottom, s1 * radius_bottom)
        c = (c1 * radius_top, top, s1 * radius_top)
        d = (c0 * radius_top, top, s0 * radius_top)
        middle = ((c0 + c1) / 2, 0.0, (s0 + s1) / 2)
        if radius_top > 1e-6:
            obj.quad(a, b, c, d, uv, outward=middle)
        else:
            obj.triangle(a, b, axis_top, uv, outward=(middle[0], radius_bottom / (top - bottom), middle[2]))
        if cap_bottom and radius_bottom > 1e-6:
            obj.triangle(axis_bottom, b, a, uv, outward=(0.0, -1.0, 0.0))
        if cap_top and radius_top > 1e-6:
            obj.triangle(axis_top, d, c, uv, outward=(0.0, 1.0, 0.0))


def translated(obj, build, offset):
    """Runs `build` into a scratch mesh and adds its triangles moved by
    `offset`."""
    scratch = Obj("")
    build(scratch)
    for face in scratch.faces:
        points = [tuple(p + o for p, o in zip(scratch.positions[c[0] - 1], offset)) for c in face]
        uvs = [scratch.uvs[c[1] - 1] for c in face]
        obj.triangle(points[0], points[1], points[2], uvs)


def board():
    """A snowboard 1.5 long (along z), 0.28 wide and 0.04 thick, centred on
    the origin, its nose and tail turned up; the board texture lies over its
    top and its bottom."""
    obj = Obj("Board: 1.5 x 0.28, nose towards +z; the texture covers top and bottom")
    length, width, half_thick = 1.5, 0.28, 0.02
    stations = [-0.75, -0.72, -0.66, -0.58, -0.45, -0.25, 0.0, 0.25, 0.45, 0.58, 0.66, 0.72, 0.75]

    def half_width(z):
        end = abs(z) - 0.6
        if end <= 0.0:
            return width / 2 * (0.94 + 0.06 * (abs(z) / 0.6) ** 2)
        # Rounded off towards a blunt tip, never wider than the waist's ends.
        return (width / 2 - 0.012) * math.sqrt(max(0.0, 1.0 - (end / 0.15) ** 2)) + 0.012

    def lift(z):
        end = abs(z) - 0.5
        return 0.09 * (end / 0.25) ** 2 if end > 0.0 else 0.0

    tops, bottoms = [], []
    for z in stations:
        w = half_width(z)
        y = lift(z)
        tops.append(((-w, y + half_thick, z), (w, y + half_thick, z)))
        bottoms.append(((-w, y - half_thick, z), (w, y - half_thick, z)))

    def uv(point):
        return (point[0] / width + 0.5, point[2] / length + 0.5)

    for i in range(len(stations) - 1):
        (tl0, tr0), (tl1, tr1) = tops[i], tops[i + 1]
        (bl0, br0), (bl1, br1) = bottoms[i], bottoms[i + 1]
        obj.quad(tl0, tr0, tr1, tl1, [uv(tl0), uv(tr0), uv(tr1), uv(tl1)], outward=(0, 1, 0))
        obj.quad(bl0, bl1, br1, br0, [uv(bl0), uv(bl1), uv(br1), uv(br0)], outward=(0, -1, 0))
        obj.quad(bl0, tl0, tl1, bl1, [uv(bl0), uv(tl0), uv(tl1), uv(bl1)], outward=(-1, 0, 0))
        obj.quad(br0, br1, tr1, tr0, [uv(br0), uv(br1), uv(tr1), uv(tr0)], outward=(1, 0, 0))
    for (tl, tr), (bl, br), out in ((tops[0], bottoms[0], (0, 0, -1)), (tops[-1], bottoms[-1], (0, 0, 1))):
        obj.quad(bl, br, tr, tl, [uv(bl), uv(br), uv(tr), uv(tl)], outward=out)
    return obj


def pickup():
    """A gold five-pointed star 1 across and 0.2 thick, standing up in the
    x-y plane about its middle, for spinning about y."""
    obj = Obj("Pickup: a gold star 1 across, standing in the x-y plane, centred on the origin")
    points = []
    for i in range(10):
        angle = math.pi / 2 + math.pi * i / 5
        r = 0.5 if i % 2 == 0 else 0.22
        points.append((r * math.cos(angle), r * math.sin(angle)))
    gold = cell_uv("gold")
    bright = cell_uv("yellow")
    depth = 0.1
    for i in range(10):
        a = points[i]
        b = points[(i + 1) % 10]
        # Each face is a fan from a raised middle, so the star catches light.
        for side in (1, -1):
            obj.triangle((0.0, 0.0, side * depth * 1.4), (a[0], a[1], side * depth * 0.3),
                         (b[0], b[1], side * depth * 0.3), bright if i % 2 == 0 else gold,
                         outward=(0.0, 0.0, side))
        middle = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0.0)
        obj.quad((a[0], a[1], depth * 0.3), (b[0], b[1], depth * 0.3), (b[0], b[1], -depth * 0.3),
                 (a[0], a[1], -depth * 0.3), gold, outward=middle)
    return obj


def gate_post(obj, x=0.0):
    def build(o):
        prism(o, 0.0, 3.0, 0.12, 0.1, 8, "red")
        prism(o, 3.0, 3.25, 0.18, 0.0, 8, "white", cap_top=False)
    translated(obj, build, (x, 0.0, 0.0))


def banner(obj, width=4.0, bottom=2.2, top=2.9):
    box(obj, (-width / 2, bottom, -0.03), (width / 2, top, 0.03), "white")
    # A red stripe along each edge, just proud of the cloth.
    for y0, y1 in ((bottom, bottom + 0.1), (top - 0.1, top)):
        box(obj, (-width / 2, y0, -0.035), (width / 2, y1, 0.035), "red")


def gate_post_only():
    obj = Obj("GatePost: a red post 3 high with a white cap, standing on the origin")
    gate_post(obj)
    return obj


def gate_banner_only():
    obj = Obj("GateBanner: a white banner 4 wide from height 2.2 to 2.9 with red edges, across x")
    banner(obj)
    return obj


def gate():
    obj = Obj("Gate: two posts 4 apart along x with the banner between them; the gap is the gate")
    gate_post(obj, -2.0)
    gate_post(obj, 2.0)
    banner(obj)
    return obj


def letter_gate():
    """A blue frame 4 wide and 3.6 high: two posts and a beam, with an open
    square in the beam's middle where the gate's letter shows."""
    obj = Obj("LetterGate: a blue frame 4 wide, 3.6 high, across x; the letter goes at (0, 3.1, 0)")
    for x in (-2.0, 2.0):
        box(obj, (x - 0.15, 0.0, -0.15), (x + 0.15, 3.6, 0.15), "blue")
    box(obj, (-2.0, 3.4, -0.15), (-0.5, 3.6, 0.15), "blue")
    box(obj, (0.5, 3.4, -0.15), (2.0, 3.6, 0.15), "blue")
    box(obj, (-2.0, 2.6, -0.15), (-0.5, 2.8, 0.15), "blue")
    box(obj, (0.5, 2.6, -0.15), (2.0, 2.8, 0.15), "blue")
    # The letter's square: white on the back so the letter reads against it.
    box(obj, (-0.5, 3.4, -0.15), (0.5, 3.6, 0.15), "yellow")
    box(obj, (-0.5, 2.6, -0.15), (0.5, 2.8, 0.15), "yellow")
    box(obj, (-0.5, 2.8, 0.1), (0.5, 3.4, 0.15), "white")
    return obj


def rock(seed=7):
    """A lumpy boulder about 2 across and 1.2 high, resting on the origin:
    an icosahedron with seeded radii, flat-shaded."""
    obj = Obj("Rock: a grey boulder about 2 x 1.2 x 1.8, resting on the origin")
    rng = random.Random(seed)
    t = (1 + math.sqrt(5)) / 2
    base = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
            (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    points = []
    for v in base:
        n = normalize(v)
        r = 0.8 + 0.35 * rng.random()
        points.append((n[0] * r * 1.0, n[1] * r * 0.6, n[2] * r * 0.9))
    lowest = min(p[1] for p in points)
    points = [(p[0], p[1] - lowest * 0.85, p[2]) for p in points]
    centre = (0.0, -lowest * 0.85, 0.0)
    for i, (a, b, c) in enumerate(faces):
        face_centre = tuple((points[a][k] + points[b][k] + points[c][k]) / 3 for k in range(3))
        obj.triangle(points[a], points[b], points[c], cell_uv("rock" if i % 3 else "rockdark"),
                     outward=sub(face_centre, centre))
    return obj


def tree():
    """A pine 5 high: a brown trunk and three green tiers, standing on the
    origin."""
    obj = Obj("Tree: a pine 5 high on a trunk, standing on the origin")
    prism(obj, 0.0, 1.2, 0.18, 0.14, 6, "bark")
    tiers = [(0.9, 2.6, 1.3, "pinedark"), (1.9, 3.7, 1.0, "pine"), (2.9, 5.0, 0.7, "pinedark")]
    for i, (bottom, top, radius, colour) in enumerate(tiers):
        prism(obj, bottom, top, radius, 0.0, 8, colour, cap_top=False, turn=i * 0.4)
    return obj


def palette_png():
    size = CELLS * CELL
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.extend(PALETTE[(y // CELL) * CELLS + x // CELL][1])
        rows.append(row)
    return png(size, size, rows)


def main(content):
    meshes = os.path.join(content, "Meshes")
    os.makedirs(meshes, exist_ok=True)
    for name, make in (("Board", board), ("Pickup", pickup), ("GatePost", gate_post_only),
                       ("GateBanner", gate_banner_only), ("Gate", gate), ("LetterGate", letter_gate),
                       ("Rock", rock), ("Tree", tree)):
        with open(os.path.join(meshes, name + ".obj"), "w") as out:
            out.write(make().text())
    with open(os.path.join(content, "Textures", "Props.png"), "wb") as out:
        out.write(palette_png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content")
