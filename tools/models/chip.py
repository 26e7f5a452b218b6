"""A poker chip, 9 cm tall with its middle at the origin: a disc with a striped edge."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    parts.cylinder("Disc", 0.19, 0.09, (0, 0, 0), "#d93a3a", bevel=0.015, vertices=20)
    for i in range(6):
        a = math.radians(i * 60)
        parts.box("Stripe%d" % i, (0.025, 0.07, 0.092), (math.cos(a) * 0.178, math.sin(a) * 0.178, 0), "#f4f1ea",
                  bevel=0.0, rotation=(0, 0, i * 60))
    parts.cylinder("Inlay", 0.1, 0.094, (0, 0, 0), "#f4f1ea", bevel=0.0, vertices=16, smooth=False)


parts.main(build, "chip")
