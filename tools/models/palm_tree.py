"""A palm tree ("Palm", origin 2 m up its trunk, about 4.5 m tall): a leaning trunk
of rings, a crown of drooping fronds and a few coconuts."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    palm = parts.group("Palm", (0, 0, 2.0))
    x = 0.0
    z = -2.0  # from the node's origin, 2 m up the trunk
    for i in range(7):
        r = 0.2 - i * 0.015
        parts.cylinder("Ring%d" % i, r, 0.52, (x, 0, z + 0.26), "#9c6b3f" if i % 2 == 0 else "#8a5c34", palm,
                       bevel=0.04, vertices=10, rotation=(0, 4 + i * 1.5, 0))
        z += 0.5
        x += 0.04 + i * 0.012
    top = (x, 0, z + 0.05)
    for i in range(7):
        a = math.radians(i * 360 / 7 + 10)
        for j, (reach, drop, width) in enumerate(((0.55, 0.05, 0.42), (1.05, -0.18, 0.34), (1.45, -0.55, 0.2))):
            parts.box("Frond%d_%d" % (i, j), (0.62, width, 0.04),
                      (top[0] + math.cos(a) * reach, top[1] + math.sin(a) * reach, top[2] + drop),
                      "#2f9a4a" if (i + j) % 2 == 0 else "#3fb35a", palm, bevel=0.0,
                      rotation=(0, 10 + j * 28, math.degrees(a)))
    for i in range(3):
        a = math.radians(i * 120 + 40)
        parts.sphere("Coconut%d" % i, 0.1, (top[0] + math.cos(a) * 0.16, top[1] + math.sin(a) * 0.16, top[2] - 0.14),
                     "#6b4426", palm, segments=8)


parts.main(build, "palm_tree", ao=dict(reach=0.5, strength=0.6))
