#!/usr/bin/env python3
"""Draws the game's application icon: a gold coin with a red star on a purple tile.

One list of shapes gives both the scalable SVG and the PNG at every size, so the pictures
cannot drift apart. Deterministic and without outside libraries, like the other drawing tools
(it uses their PNG writer and sampler).

    python3 tools/gen_icon.py OUTPUT_DIR NAME [SIZE ...]

writes OUTPUT_DIR/scalable/apps/NAME.svg and OUTPUT_DIR/SIZExSIZE/apps/NAME.png, the layout of
an icon theme (default sizes 16 24 32 48 64 128 256).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_ui_sprites  # noqa: E402

VIEW = 256.0
DEFAULT_SIZES = (16, 24, 32, 48, 64, 128, 256)


def star(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# Back to front, in the 256-unit square of the SVG's view box.
SHAPES = [
    ("rrect", (8, 8, 240, 240, 52), "#3b1262"),
    ("rrect", (18, 18, 220, 220, 44), "#5a2391"),
    ("circle", (128, 136, 90), "#8a5a00"),  # the coin's edge, a little below its face
    ("circle", (128, 128, 90), "#f5b800"),
    ("circle", (128, 128, 72), "#c98f00"),
    ("circle", (128, 128, 64), "#ffd23f"),
    ("polygon", star(128, 131, 52, 22), "#d7263d"),
    ("circle", (104, 84, 9), "#fff4c2"),  # glint
]


def hex_colour(c):
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (1, 3, 5)) + (1.0,)


def inside(kind, geom, x, y):
    if kind == "circle":
        cx, cy, r = geom
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "rrect":
        x0, y0, w, h, r = geom
        qx = max(abs(x - (x0 + w / 2)) - (w / 2 - r), 0.0)
        qy = max(abs(y - (y0 + h / 2)) - (h / 2 - r), 0.0)
        return abs(x - (x0 + w / 2)) <= w / 2 and abs(y - (y0 + h / 2)) <= h / 2 and qx * qx + qy * qy <= r * r
    # Even-odd crossing test: the star is a simple polygon.
    pts = geom
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for kind, g, colour in SHAPES:
        if kind == "rrect":
            out.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (g + (colour,)))
        elif kind == "circle":
            out.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (g + (colour,)))
        else:
            pts = " ".join("%.2f,%.2f" % p for p in g)
            out.append('  <polygon points="%s" fill="%s"/>' % (pts, colour))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def png_pixels(size):
    k = VIEW / size
    shapes = [(kind, g, hex_colour(c)) for kind, g, c in SHAPES]

    def shade(x, y):
        x *= k
        y *= k
        for kind, g, colour in reversed(shapes):
            if inside(kind, g, x, y):
                return colour
        return None

    # Large sizes have edges many samples wide already; 2x2 keeps them smooth at a quarter of the cost.
    gen_ui_sprites.SAMPLES = 4 if size <= 64 else 2
    return gen_ui_sprites.render(size, size, shade)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, name = sys.argv[1], sys.argv[2]
    sizes = [int(s) for s in sys.argv[3:]] or list(DEFAULT_SIZES)
    scalable = os.path.join(out, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in sizes:
        d = os.path.join(out, "%dx%d" % (size, size), "apps")
        os.makedirs(d, exist_ok=True)
        gen_ui_sprites.write_png(os.path.join(d, name + ".png"), size, size, png_pixels(size))


if __name__ == "__main__":
    main()
