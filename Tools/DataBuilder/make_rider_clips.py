#!/usr/bin/env python3
"""Writes Content/Rider/Clips.json, the rider's clips as keys per bone: the
board states' clips, the steering, rising and falling clips, the sixteen
tricks and the three stances. The rider (Content/Rider/Rider.json) stands
sideways on the board, which runs along +z; the body faces +x, the front foot
is on the +z side. Poses are written from a few angles per limb; the pelvis
height follows from the legs so that the boots stay on the board. The file is
committed; run this again only to change the clips:

    python3 Tools/DataBuilder/make_rider_clips.py Content/Rider/Clips.json
"""

import json
import math
import sys

# Rest offsets of the rig (Content/Rider/Rider.json) the poses are solved with.
PELVIS_REST = 0.92
HIP = (0.0, -0.06, 0.11)
KNEE = (0.0, -0.4, 0.04)
SOLE = (0.02, -0.41, 0.0)
BOARD_REST = 0.03
BOARD_HALF_THICKNESS = 0.02
# Flips and spins turn the whole figure about the middle of the body.
PIVOT = (0.0, 0.75, 0.0)


def quat_axis(axis, degrees):
    length = math.sqrt(sum(a * a for a in axis))
    half = math.radians(degrees) * 0.5
    s = math.sin(half) / length
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (ax * bw + aw * bx + ay * bz - az * by,
            ay * bw + aw * by + az * bx - ax * bz,
            az * bw + aw * bz + ax * by - ay * bx,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_euler(e):
    """Degrees about y, then x, then z, as the engine composes them."""
    qx = quat_axis((1, 0, 0), e[0])
    qy = quat_axis((0, 1, 0), e[1])
    qz = quat_axis((0, 0, 1), e[2])
    return quat_mul(quat_mul(qy, qx), qz)


def rotate(q, v):
    x, y, z, w = q
    vx, vy, vz = v
    # v + 2w(q x v) + 2 q x (q x v)
    cx = y * vz - z * vy
    cy = z * vx - x * vz
    cz = x * vy - y * vx
    ccx = y * cz - z * cy
    ccy = z * cx - x * cz
    ccz = x * cy - y * cx
    return (vx + 2 * (w * cx + ccx), vy + 2 * (w * cy + ccy), vz + 2 * (w * cz + ccz))


def add(a, b):
    return tuple(p + q for p, q in zip(a, b))


def pose(thigh=22.0, knee=-44.0, lean=-12.0, turn=-20.0, head=(0, -60, 0),
         front_arm=(-35, 0, 10), rear_arm=(30, 0, 10), front_elbow=25.0, rear_elbow=25.0,
         front_leg=None, rear_leg=None, board_lift=0.0, board=(0, 0, 0), spine=None, pelvis=(0, 0, 0)):
    """Rotations (Euler degrees) per bone and the pelvis and board positions.
    Legs bend forward (+x) at the knee by `thigh` and back by `knee`; a leg
    given as (x, z, knee) also splays along the board. The pelvis sits where
    the boots reach the board's top."""
    front_leg = front_leg or (0.0, thigh, knee)
    rear_leg = rear_leg or (0.0, thigh, knee)
    rotations = {
        "Pelvis": pelvis,
        "Spine": spine if spine is not None else (0, turn, lean),
        "Head": head,
        "UpperArmL": front_arm,
        "LowerArmL": (0, 0, front_elbow),
        "UpperArmR": rear_arm,
        "LowerArmR": (0, 0, rear_elbow),
        "UpperLegL": (front_leg[0], 0, front_leg[1]),
        "LowerLegL": (0, 0, front_leg[2]),
        "UpperLegR": (rear_leg[0], 0, rear_leg[1]),
        "LowerLegR": (0, 0, rear_leg[2]),
        "Board": board,
    }
    pelvis_q = quat_euler(pelvis)
    soles = []
    for side, leg in ((1, front_leg), (-1, rear_leg)):
        hip = rotate(pelvis_q, (HIP[0], HIP[1], HIP[2] * side))
        thigh_q = quat_mul(pelvis_q, quat_euler((leg[0], 0, leg[1])))
        knee_at = add(hip, rotate(thigh_q, (KNEE[0], KNEE[1], KNEE[2] * side)))
        shin_q = quat_mul(thigh_q, quat_euler((0, 0, leg[2])))
        soles.append(add(knee_at, rotate(shin_q, SOLE)))
    board_top = BOARD_REST + board_lift + BOARD_HALF_THICKNESS
    sole_y = sum(s[1] for s in soles) / 2
    sole_x = sum(s[0] for s in soles) / 2
    positions = {"Pelvis": (-sole_x, board_top - sole_y, 0.0), "Board": (0.0, BOARD_REST + board_lift, 0.0)}
    return {"rotations": rotations, "positions": positions}


def turned(base, axis, degrees, pivot=PIVOT):
    """The pose with the whole figure turned about `axis` through the pivot."""
    q = quat_axis(axis, degrees)
    result = {"rotations": dict(base["rotations"]), "positions": dict(base["positions"])}
    result["rotations"]["Root"] = ("q", q)
    turned_pivot = rotate(q, pivot)
    result["positions"]["Root"] = tuple(p - t for p, t in zip(pivot, turned_pivot))
    return result


def rounded(values):
    return [round(v, 4) + 0.0 for v in values]


def clip(length, frames, loop=True):
    """frames: [(time, pose)]; every bone a pose names is keyed at each time."""
    bones = {}
    for time, frame in frames:
        names = set(frame["rotations"]) | set(frame["positions"])
        for name in sorted(names):
            key = {"time": round(time, 4)}
            if name in frame["rotations"]:
                value = frame["rotations"][name]
                if isinstance(value, tuple) and len(value) == 2 and value[0] == "q":
                    key["rotation"] = rounded(value[1])
                else:
                    key["rotation"] = rounded(value)
            if name in frame["positions"]:
                key["position"] = rounded(frame["positions"][name])
            bones.setdefault(name, []).append(key)
    return {"length": length, "loop": loop, "bones": bones}


def spin(length, axis, base, turns=1.0, steps=8):
    frames = []
    for i in range(steps + 1):
        frames.append((length * i / steps, turned(base, axis, 360.0 * turns * i / steps)))
    return clip(length, frames)


def held(length, a, b):
    """A pose that sways to a second pose and back."""
    return clip(length, [(0.0, a), (length / 2, b)])


def make_clips():
    ride = pose()
    ride_low = pose(thigh=30, knee=-60, lean=-16)
    tuck = dict(thigh=70, knee=-130, lean=-30, board_lift=0.3)
    clips = {}

    # Board states.
    clips["Stand"] = held(2.0, ride, pose(thigh=26, knee=-52, lean=-15, front_arm=(-40, 0, 12)))
    clips["Squat"] = held(0.8, pose(thigh=60, knee=-110, lean=-32, front_arm=(-20, 0, -30), rear_arm=(20, 0, -30)),
                          pose(thigh=62, knee=-114, lean=-34, front_arm=(-20, 0, -34), rear_arm=(20, 0, -34)))
    clips["InAir"] = held(1.2, pose(thigh=40, knee=-80, lean=-18, front_arm=(-60, 0, 10), rear_arm=(60, 0, 10)),
                          pose(thigh=44, knee=-86, lean=-20, front_arm=(-66, 0, 14), rear_arm=(64, 0, 14)))
    clips["Floating"] = held(1.0, pose(thigh=12, knee=-24, lean=-6, front_arm=(-80, 0, 30), rear_arm=(80, 0, 30),
                                       front_elbow=10, rear_elbow=10),
                             pose(thigh=14, knee=-28, lean=-8, front_arm=(-86, 0, 36), rear_arm=(86, 0, 36),
                                  front_elbow=12, rear_elbow=12))
    clips["Plummeting"] = held(0.5, pose(thigh=8, knee=-16, lean=6, front_arm=(-150, 0, 20), rear_arm=(140, 0, -20)),
                               pose(thigh=10, knee=-20, lean=4, front_arm=(-130, 0, -20), rear_arm=(160, 0, 20)))
    clips["Move"] = held(0.8, pose(front_arm=(-20, 0, 70), rear_arm=(20, 0, 70), front_elbow=40, rear_elbow=40, **tuck),
                         pose(front_arm=(-24, 0, 74), rear_arm=(24, 0, 74), front_elbow=44, rear_elbow=44, **tuck))
    clips["Land"] = clip(0.45, [(0.0, pose(thigh=64, knee=-120, lean=-30, front_arm=(-70, 0, 20),
                                           rear_arm=(70, 0, 20))),
                                (0.2, pose(thigh=40, knee=-80, lean=-20)), (0.45, ride)], loop=False)
    fallen = turned(pose(thigh=50, knee=-90, lean=10, front_arm=(-150, 0, -40), rear_arm=(150, 0, -40)),
                    (0, 0, 1), 75.0, pivot=(0.0, 0.0, 0.0))
    fallen_still = turned(pose(thigh=40, knee=-70, lean=10, front_arm=(-120, 0, -60), rear_arm=(120, 0, -60)),
                          (0, 0, 1), 82.0, pivot=(0.0, 0.0, 0.0))
    upright = turned(ride, (0, 0, 1), 0.0, pivot=(0.0, 0.0, 0.0))
    clips["Wipeout"] = clip(1.0, [(0.0, upright), (0.25, fallen), (0.6, fallen_still), (1.0, upright)], loop=False)

    # Steering: leaning into the turn, towards +x for positive tilt.
    for name, sign in (("Heel", 1.0), ("Carve", -1.0)):
        lean_pose = turned(ride_low, (0, 0, 1), -14.0 * sign, pivot=(0.0, 0.0, 0.0))
        lean_more = turned(pose(thigh=32, knee=-64, lean=-18), (0, 0, 1), -16.0 * sign, pivot=(0.0, 0.0, 0.0))
        clips[name] = held(1.0, lean_pose, lean_more)

    # Stances, shown on the menu's rider.
    clips["StanceEasy"] = held(2.4, pose(thigh=18, knee=-36, lean=-8, front_arm=(-28, 0, 12), rear_arm=(28, 0, 12),
                                         front_elbow=30, rear_elbow=30, head=(0, -45, 0)),
                               pose(thigh=21, knee=-42, lean=-10, front_arm=(-32, 0, 16), rear_arm=(32, 0, 16),
                                    front_elbow=34, rear_elbow=34, head=(0, -55, 0)))
    clips["StanceLow"] = held(2.0, pose(thigh=45, knee=-90, lean=-26, front_arm=(-30, 0, 40), rear_arm=(30, 0, 40)),
                              pose(thigh=48, knee=-96, lean=-28, front_arm=(-34, 0, 44), rear_arm=(34, 0, 44)))
    clips["StanceWide"] = held(2.0, pose(front_leg=(-14, 20, -40), rear_leg=(14, 20, -40), front_arm=(-50, 0, 0),
                                         rear_arm=(50, 0, 0)),
                               pose(front_leg=(-16, 24, -48), rear_leg=(16, 24, -48), front_arm=(-55, 0, 4),
                                    rear_arm=(55, 0, 4)))

    # Grabs: the board comes up under the tucked body and a hand reaches it.
    def grab(front_arm, rear_arm, front_elbow=20.0, rear_elbow=20.0, board=(0, 0, 0), lean=-30.0):
        settings = dict(tuck, lean=lean)
        a = pose(front_arm=front_arm, rear_arm=rear_arm, front_elbow=front_elbow, rear_elbow=rear_elbow,
                 board=board, **settings)
        b = pose(front_arm=(front_arm[0], front_arm[1], front_arm[2] + 5), rear_arm=rear_arm,
                 front_elbow=front_elbow + 5, rear_elbow=rear_elbow, board=board, **dict(settings, lean=lean - 4))
        return held(0.8, a, b)

    clips["Method"] = grab((-10, 0, -40), (150, 0, 20), board=(0, 0, 25), lean=-10)
    clips["Indy"] = grab((-70, 0, 20), (10, 0, 60), rear_elbow=10)
    clips["Nosegrab"] = grab((-40, 0, 60), (80, 0, 20), front_elbow=10, board=(-20, 0, 0))
    clips["Tailgrab"] = grab((-80, 0, 20), (40, 0, 60), rear_elbow=10, board=(20, 0, 0))
    clips["Stalefish"] = grab((-90, 0, 30), (10, 0, -50), rear_elbow=15, board=(0, 0, -15))
    clips["Melon"] = grab((10, 0, -50), (90, 0, 30), front_elbow=15, board=(0, 0, -15))
    clips["Roast"] = grab((-120, 0, 20), (5, 0, -20), rear_elbow=30, board=(10, 0, 10))

    # Flips and spins turn the whole figure about the middle of the body.
    tucked = pose(front_arm=(-20, 0, 60), rear_arm=(20, 0, 60), front_elbow=40, rear_elbow=40, **tuck)
    clips["Backflip"] = spin(1.0, (0, 0, 1), tucked)
    clips["Frontflip"] = spin(1.0, (0, 0, -1), tucked)
    clips["Spin360"] = spin(1.0, (0, 1, 0), pose(thigh=40, knee=-80, lean=-15, front_arm=(-70, 0, 10),
                                                  rear_arm=(70, 0, 10)))
    clips["Spin540"] = spin(0.667, (0, 1, 0), pose(thigh=45, knee=-90, lean=-20, front_arm=(-15, 0, 50),
                                                    rear_arm=(15, 0, 50), front_elbow=60, rear_elbow=60))
    clips["Rodeo"] = spin(1.2, (0.0, 0.6, 1.0), tucked)
    clips["Cork"] = spin(1.2, (0.0, 1.0, 0.6), tucked)
    clips["GoldenSpin"] = spin(0.5, (0, 1, 0), pose(thigh=20, knee=-40, lean=-5, front_arm=(-170, 0, 0),
                                                     rear_arm=(170, 0, 0), front_elbow=0, rear_elbow=0), steps=8)
    # Upside down over one straight arm, the board overhead.
    plant = pose(thigh=30, knee=-60, lean=-10, front_arm=(0, 0, 180), rear_arm=(40, 0, 60), front_elbow=0)
    plant_sway = pose(thigh=34, knee=-68, lean=-12, front_arm=(0, 0, 176), rear_arm=(50, 0, 70), front_elbow=0)
    clips["Handplant"] = clip(1.0, [(0.0, turned(plant, (0, 0, 1), 170.0)),
                                    (0.5, turned(plant_sway, (0, 0, 1), 176.0))])
    # Running in the air: the legs scissor while the board stays below.
    stride = pose(front_leg=(0, 60, -30), rear_leg=(0, -20, -60), front_arm=(-40, 0, -40), rear_arm=(40, 0, 50))
    back = pose(front_leg=(0, -20, -60), rear_leg=(0, 60, -30), front_arm=(-40, 0, 50), rear_arm=(40, 0, -40))
    for p in (stride, back):
        p["positions"]["Pelvis"] = (0.0, 0.95, 0.0)
    clips["Airwalk"] = clip(0.6, [(0.0, stride), (0.3, back)])
    return clips


def compact(value):
    # Keys keep their order: time, rotation, position.
    return json.dumps(value, separators=(", ", ": "))


def main(path):
    # One key a line: the file stays small and reads as a table.
    clips = make_clips()
    lines = ['{', '  "rig": "Rider/Rider.json",', '  "clips": {']
    for c, name in enumerate(sorted(clips)):
        body = clips[name]
        lines.append('    %s: {"length": %s, "loop": %s, "bones": {' %
                     (compact(name), compact(body["length"]), compact(body["loop"])))
        bones = sorted(body["bones"])
        for b, bone in enumerate(bones):
            lines.append('      %s: [' % compact(bone))
            keys = body["bones"][bone]
            for k, key in enumerate(keys):
                lines.append('        %s%s' % (compact(key), "," if k + 1 < len(keys) else ""))
            lines.append('      ]%s' % ("," if b + 1 < len(bones) else ""))
        lines.append('    }}%s' % ("," if c + 1 < len(clips) else ""))
    lines += ['  }', '}']
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Rider/Clips.json")
