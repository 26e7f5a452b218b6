"""The trash bin: a can ("Can", origin at its middle, 1 m tall) and its lid ("Lid"), which the
game lifts when something goes in."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    can = parts.group("Can", (0, 0, 0.5))
    parts.cylinder("Bucket", 0.48, 0.96, (0, 0, -0.02), "#5c6670", can, bevel=0.03, vertices=24)
    for i in range(8):
        a = math.radians(i * 45)
        parts.box("Rib%d" % i, (0.05, 0.03, 0.8), (math.cos(a) * 0.485, math.sin(a) * 0.485, -0.02), "#4b545c",
                  can, bevel=0.01, rotation=(0, 0, i * 45 + 90))
    parts.cylinder("Rim", 0.51, 0.06, (0, 0, 0.47), "#3d454c", can, bevel=0.015, vertices=24)
    lid = parts.group("Lid", (0, 0, 1.03))
    parts.cylinder("Cap", 0.55, 0.08, (0, 0, 0), "#3d454c", lid, bevel=0.025, vertices=24)
    parts.box("Handle", (0.3, 0.07, 0.07), (0, 0, 0.07), "#2b3136", lid, bevel=0.02)


parts.main(build, "trash_bin", ao=dict(reach=0.3, strength=0.6))
