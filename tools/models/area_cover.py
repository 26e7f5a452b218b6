"""What stands over an area that is still closed: a dark tarpaulin on the ground inside a
fence of striped barriers, with a padlock sign at the middle.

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
    parts.box(name + "Tarp", (w - 0.2, d - 0.2, 0.06), (0, 0, -0.56), "#2c3038", g, bevel=0.0)
    for i in range(int(w // 3)):
        parts.box(name + "Seam%d" % i, (0.05, d - 0.4, 0.02), (-w / 2 + 1.5 + i * 3, 0, -0.52), "#3a3f4a", g,
                  bevel=0.0)
    barrier_run(name + "S", w, (0, -d / 2), True, g)
    barrier_run(name + "N", w, (0, d / 2), True, g)
    barrier_run(name + "W", d, (-w / 2, 0), False, g)
    barrier_run(name + "E", d, (w / 2, 0), False, g)
    # The padlock: a sign on a post, seen from afar.
    parts.box(name + "SignPost", (0.14, 0.14, 1.6), (0, 0, 0.2), "#3a3d46", g, bevel=0.02)
    parts.box(name + "Sign", (1.5, 0.12, 1.1), (0, 0, 1.3), "#f2c230", g, bevel=0.08)
    parts.box(name + "LockBody", (0.6, 0.2, 0.48), (0, -0.04, 1.18), "#2c3038", g, bevel=0.06)
    parts.box(name + "LockBodyBack", (0.6, 0.2, 0.48), (0, 0.04, 1.18), "#2c3038", g, bevel=0.06)
    for side in (-1, 1):
        parts.box(name + "Shackle%d" % side, (0.08, 0.16, 0.3), (side * 0.19, 0, 1.55), "#c8ccd4", g, bevel=0.03)
    parts.box(name + "ShackleTop", (0.46, 0.16, 0.08), (0, 0, 1.7), "#c8ccd4", g, bevel=0.03)
    parts.cylinder(name + "KeyHole", 0.05, 0.26, (0, 0, 1.2), "#f2c230", g, bevel=0.0, rotation=(90, 0, 0),
                   vertices=10)


def build():
    for w, d in SIZES:
        cover(w, d)


parts.main(build, "area_cover", ao=dict(reach=0.4, strength=0.5))
