"""The factory that turns boxes into chips or cards: a bevelled hall ("Body", origin at its
middle, 2.4 x 2 x 1.8 m) with a hopper and a press stand on top, a conveyor mouth on each side
and a window.

The parts that move while it works are nodes of their own, origin at the point they move
about: the "Press" ram (its middle, 2.25 m up) that stamps down into the die, and the "Gear"
on the front wall (its hub, 1.1 m up) that turns. The "Chimney" (its middle, 2.2 m up) stands on
a corner of the roof, clear of the hopper.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    body = parts.group("Body", (0, 0, 0.9))
    parts.box("Hall", (2.4, 2.0, 1.5), (0, 0, -0.15), "#8a939e", body, bevel=0.08)
    parts.box("Roof", (2.5, 2.1, 0.2), (0, 0, 0.68), "#5a636e", body, bevel=0.05)
    parts.box("Base", (2.5, 2.1, 0.14), (0, 0, -0.83), "#4a5460", body, bevel=0.03)
    parts.cone("Hopper", 0.55, 0.22, 0.5, (-0.5, 0.2, 1.0), "#f2b705", body, vertices=12)
    parts.box("HopperRim", (1.15, 1.15, 0.08), (-0.5, 0.2, 1.27), "#d49b00", body, bevel=0.02)
    parts.box("Window", (1.0, 0.04, 0.5), (0.3, -1.0, 0.05), "#9fd8f0", body, bevel=0.02, emission=0.3)
    parts.box("WindowFrame", (1.1, 0.03, 0.6), (0.3, -0.99, 0.05), "#3d454c", body, bevel=0.02)
    for side, x in (("In", 1.2), ("Out", -1.2)):
        parts.box("Mouth" + side, (0.12, 0.9, 0.55), (x, 0, -0.35), "#2b3136", body, bevel=0.03)
        parts.box("Belt" + side, (0.5, 0.8, 0.08), (x * 1.12, 0, -0.62), "#3d454c", body, bevel=0.02)
    for i in range(3):
        parts.box("Warn%d" % i, (0.28, 0.02, 0.12), (-0.8 + i * 0.8, -1.0, -0.72), "#f2b705" if i % 2 == 0 else "#2b3136",
                  body, bevel=0.0)
    # The press stand: two uprights and a head beam over a die on the roof.
    for side in (-1, 1):
        parts.box("Upright%d" % side, (0.1, 0.1, 0.86), (0.55 + side * 0.32, 0, 1.2), "#d8323a", body, bevel=0.02)
    parts.box("HeadBeam", (0.8, 0.2, 0.14), (0.55, 0, 1.66), "#d8323a", body, bevel=0.03)
    parts.box("Die", (0.46, 0.46, 0.12), (0.55, 0, 0.84), "#3d454c", body, bevel=0.02)
    parts.cylinder("GearHub", 0.05, 0.06, (-0.75, -1.02, 0.2), "#3d454c", body, bevel=0.01, rotation=(90, 0, 0),
                   vertices=10)

    press = parts.group("Press", (0.55, 0, 2.25))
    parts.cylinder("Ram", 0.06, 0.5, (0, 0, 0.12), "#c8ccd4", press, bevel=0.01, vertices=12)
    parts.box("Stamp", (0.38, 0.38, 0.14), (0, 0, -0.17), "#f2b705", press, bevel=0.03)

    chimney = parts.group("Chimney", (-0.8, -0.6, 2.2))
    parts.cylinder("Stack", 0.17, 0.8, (0, 0, 0), "#b5523b", chimney, bevel=0.02, vertices=12)
    for i, z in enumerate((-0.2, 0.15)):
        parts.cylinder("Band%d" % i, 0.185, 0.05, (0, 0, z), "#8f3d2b", chimney, bevel=0.01, vertices=12)
    parts.cylinder("Cap", 0.21, 0.08, (0, 0, 0.4), "#3d454c", chimney, bevel=0.02, vertices=12)
    parts.cylinder("Soot", 0.13, 0.02, (0, 0, 0.445), "#1b1f24", chimney, bevel=0.0, vertices=12)

    gear = parts.group("Gear", (-0.75, -1.04, 1.1))
    parts.cylinder("GearDisc", 0.24, 0.06, (0, 0, 0), "#f2b705", gear, bevel=0.015, rotation=(90, 0, 0), vertices=16,
                   smooth=False)
    for i in range(8):
        a = math.radians(i * 45)
        parts.box("Tooth%d" % i, (0.1, 0.06, 0.08), (math.cos(a) * 0.27, 0, math.sin(a) * 0.27), "#f2b705", gear,
                  bevel=0.01, rotation=(0, -i * 45, 0))
    parts.box("Spoke", (0.34, 0.07, 0.06), (0, -0.01, 0), "#d49b00", gear, bevel=0.01)


parts.main(build, "factory", ao=dict(reach=0.5, strength=0.7, skip=("Window",)))
