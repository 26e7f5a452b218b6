"""What stands over an area that is still closed: a dark tarpaulin over it inside a fence of
striped barriers, with a padlock painted on top.

One node per area size the park uses, "Cover<width>x<depth>" (metres, origin at the middle,
0.6 m up, as the box it replaces): barriers keep their size whatever the area's.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402

SIZES = ((14, 12), (20, 16.4))


def barrier_run(name, length, loc, along_x, parent):
    # Posts at most 2 m apart with a red and white board between each pair.
    n = max(1, int(math.ceil(length / 2.0)))
    step = length / n
    for i in range(n + 1):
        t = -length / 2 + i * step
        x, y = (loc[0] + t, loc[1]) if along_x else (loc[0], loc[1] + t)
        parts.box("%sPost%d" % (name, i), (0.12, 0.12, 1.1), (x, y, -0.05), "#3a3d46", parent, bevel=0.0)
    for i in range(n):
        t = -length / 2 + (i + 0.5) * step
        x, y = (loc[0] + t, loc[1]) if along_x else (loc[0], loc[1] + t)
        size = (step - 0.16, 0.06, 0.22) if along_x else (0.06, step - 0.16, 0.22)
        for k, h in enumerate((0.05, 0.35)):
            parts.box("%sBoard%d_%d" % (name, i, k), size, (x, y, h),
                      "#d8323a" if (i + k) % 2 == 0 else "#f4f1ea", parent, bevel=0.0)


def cover(w, d):
    name = "Cover%gx%g" % (w, d)
    g = parts.group(name.replace(".", "_"), (0, 0, 0.6))
    # A tarpaulin over the whole area as high as the box it replaces, so what waits inside stays veiled.
    parts.box(name + "Tarp", (w - 0.3, d - 0.3, 1.16), (0, 0, -0.02), "#2c3038", g, bevel=0.0)
    for i in range(int(w // 3)):
        parts.box(name + "Seam%d" % i, (0.05, d - 0.4, 0.02), (-w / 2 + 1.5 + i * 3, 0, 0.57), "#3a3f4a", g,
                  bevel=0.0)
    barrier_run(name + "S", w, (0, -d / 2), True, g)
    barrier_run(name + "N", w, (0, d / 2), True, g)
    barrier_run(name + "W", d, (-w / 2, 0), False, g)
    barrier_run(name + "E", d, (w / 2, 0), False, g)
    # A padlock painted large on top: the camera looks down on it from anywhere.
    lock = min(w, d) / 12.0
    z = 0.58
    parts.box(name + "LockBody", (2.4 * lock, 1.9 * lock, 0.04), (0, -0.5 * lock, z), "#f2c230", g, bevel=0.0)
    for side in (-1, 1):
        parts.box(name + "Shackle%d" % side, (0.36 * lock, 1.3 * lock, 0.04), (side * 0.8 * lock, 1.0 * lock, z),
                  "#f2c230", g, bevel=0.0)
    parts.box(name + "ShackleTop", (1.96 * lock, 0.36 * lock, 0.04), (0, 1.6 * lock, z), "#f2c230", g, bevel=0.0)
    parts.cylinder(name + "KeyHole", 0.22 * lock, 0.05, (0, -0.35 * lock, z), "#2c3038", g, bevel=0.0, vertices=12,
                   smooth=False)
    parts.box(name + "KeySlot", (0.16 * lock, 0.5 * lock, 0.05), (0, -0.7 * lock, z), "#2c3038", g, bevel=0.0)


def build():
    for w, d in SIZES:
        cover(w, d)


parts.main(build, "area_cover", ao=dict(reach=0.4, strength=0.5))
