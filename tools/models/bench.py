"""A park bench ("Bench", origin at its middle, 0.4 m up, 1.6 m long): wooden slats on
two cast-iron frames."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


H = 0.4  # the node's origin: the middle of the bench's height


def build():
    bench = parts.group("Bench", (0, 0, H))
    for side in (-1, 1):
        x = side * 0.65
        parts.box("Leg%sFront" % "LR"[side > 0], (0.06, 0.06, 0.42), (x, -0.18, 0.21 - H), "#2b2d36", bench, bevel=0.01)
        parts.box("Leg%sBack" % "LR"[side > 0], (0.06, 0.06, 0.86), (x, 0.2, 0.43 - H), "#2b2d36", bench, bevel=0.01,
                  rotation=(-8, 0, 0))
        parts.box("Arm%s" % "LR"[side > 0], (0.07, 0.46, 0.05), (x, 0.0, 0.62 - H), "#2b2d36", bench, bevel=0.015)
    for i in range(3):
        parts.box("Seat%d" % i, (1.6, 0.13, 0.05), (0, -0.2 + i * 0.15, 0.44 - H), "#c47a3d", bench, bevel=0.015)
    for i in range(2):
        parts.box("Back%d" % i, (1.6, 0.04, 0.12), (0, 0.24 + i * 0.02, 0.62 + i * 0.17 - H), "#c47a3d", bench,
                  bevel=0.012, rotation=(-8, 0, 0))


parts.main(build, "bench", ao=dict(reach=0.35, strength=0.7))
