"""A planter: the wooden "Tub" (origin at its middle, 1.2 x 1.2 x 0.7 m) and the "Bush" above it
(origin at its middle, 1 m up), a cluster of leafy balls."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    tub = parts.group("Tub", (0, 0, 0.35))
    parts.box("Box", (1.2, 1.2, 0.62), (0, 0, -0.04), "#8a5a3b", tub, bevel=0.04)
    parts.box("Rim", (1.3, 1.3, 0.1), (0, 0, 0.3), "#6e4529", tub, bevel=0.03)
    for i in range(3):
        parts.box("Slat%d" % i, (1.22, 0.03, 0.05), (0, -0.6, -0.25 + i * 0.2), "#6e4529", tub, bevel=0.0)
    parts.box("Soil", (1.1, 1.1, 0.06), (0, 0, 0.28), "#4a3322", tub, bevel=0.0)
    bush = parts.group("Bush", (0, 0, 1.0))
    for i, (x, y, z, r) in enumerate(((0, 0, 0, 0.45), (0.3, 0.15, -0.12, 0.3), (-0.28, 0.12, -0.1, 0.32),
                                      (0.05, -0.3, -0.12, 0.3), (0.0, 0.22, 0.2, 0.28))):
        parts.sphere("Leaves%d" % i, r, (x, y, z), "#2f7d3a" if i % 2 == 0 else "#3f9447", bush, segments=14)


parts.main(build, "planter", ao=dict(reach=0.4, strength=0.7))
