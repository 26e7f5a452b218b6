#!/usr/bin/env python3
"""Draws the pictures of the interface into content/sprites/: the two states of a switch
(toggle_on.png, toggle_off.png), the
rounded panel and button that sliced images stretch (ui_panel, ui_button, with their insets in
ui_panel.json and ui_button.json) and the HUD's icons (icon_coin, icon_chip, icon_card,
icon_visitor, icon_quests, icon_calendar, icon_manager, icon_settings, icon_sound).

Deterministic (no randomness, no outside libraries): the same script always writes the same
bytes. Shapes are sampled 4x4 per pixel for smooth edges.

    python3 tools/gen_ui_sprites.py [output_dir]
"""
import json
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def write_png(path, width, height, pixels):
    """pixels: rows (top first) of (r, g, b, a) tuples, 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 or None, at a point in pixel units (y down)."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    c = shade(x, y)
                    if c:
                        r, g, b, a = c
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a > 0:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0.0
            row.append(tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a)))
        rows.append(row)
    return rows


def in_capsule(x, y, x0, x1, cy, radius):
    cx = min(max(x, x0), x1)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def toggle(on):
    width, height = 160, 80
    track = (0.30, 0.78, 0.42) if on else (0.42, 0.44, 0.50)
    knob_x = 120 if on else 40

    def shade(x, y):
        if (x - knob_x) ** 2 + (y - 40) ** 2 <= 31 ** 2:
            # A slight shade towards the bottom makes the knob read as raised.
            k = 1.0 - 0.08 * max(0.0, (y - 40) / 31)
            return (k, k, k, 1.0)
        if in_capsule(x, y, 40, 120, 40, 38):
            return track + (1.0,)
        return None

    return width, height, render(width, height, shade)


# Shapes as signed distances in pixels (negative inside), so an outline is the same shape grown.
def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_box(x, y, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def sd_capsule(x, y, ax, ay, bx, by, r):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    h = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * h, py - dy * h) - r


def sd_polygon(x, y, pts):
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    sign = 1.0
    j = len(pts) - 1
    for i in range(len(pts)):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        ex, ey = xj - xi, yj - yi
        wx, wy = x - xi, y - yi
        h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        bx, by = wx - ex * h, wy - ey * h
        d = min(d, bx * bx + by * by)
        c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            sign = -sign
        j = i
    return sign * math.sqrt(d)


def star_points(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        a = -math.pi / 2 + i * math.pi / points
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# One palette for every icon: bright fills, a dark plum outline that reads on sky, grass and
# the dark panels alike.
OUTLINE = (0.17, 0.12, 0.25)
GOLD, GOLD_DARK = (1.0, 0.80, 0.22), (0.86, 0.55, 0.12)
RED, RED_DARK = (0.92, 0.27, 0.27), (0.70, 0.15, 0.20)
BLUE = (0.28, 0.55, 0.95)
GREEN = (0.30, 0.78, 0.42)
WHITE, GREY = (0.98, 0.97, 0.95), (0.62, 0.64, 0.72)
SKIN = (0.99, 0.80, 0.62)
SUIT = (0.28, 0.28, 0.40)
BROWN = (0.70, 0.45, 0.25)
ICON = 64
OUTLINE_WIDTH = 3.0


def icon(layers):
    """layers: (distance function, colour) from the back to the front; all get one outline."""
    def shade(x, y):
        for sd, colour in reversed(layers):
            if sd(x, y) <= 0:
                return colour + (1.0,)
        if min(sd(x, y) for sd, _ in layers) <= OUTLINE_WIDTH:
            return OUTLINE + (1.0,)
        return None

    return ICON, ICON, render(ICON, ICON, shade)


def ring(cx, cy, r0, r1):
    return lambda x, y: max(sd_circle(x, y, cx, cy, r1), -sd_circle(x, y, cx, cy, r0))


def coin():
    return icon([(lambda x, y: sd_circle(x, y, 32, 32, 27), GOLD_DARK),
                 (lambda x, y: sd_circle(x, y, 32, 31, 21), GOLD),
                 (lambda x, y: sd_polygon(x, y, star_points(32, 32, 13, 5.5)), GOLD_DARK)])


def chip():
    def notches(x, y):
        a = math.atan2(y - 32, x - 32)
        k = round(a / (math.pi / 4)) * (math.pi / 4)
        along = abs(a - k) * math.hypot(x - 32, y - 32)
        return max(ring(32, 32, 19, 27)(x, y), along - 4.0)

    return icon([(lambda x, y: sd_circle(x, y, 32, 32, 27), RED),
                 (notches, WHITE),
                 (ring(32, 32, 13, 16), WHITE),
                 (lambda x, y: sd_circle(x, y, 32, 32, 10), RED_DARK)])


def card():
    angle = math.radians(-12)
    ca, sa = math.cos(angle), math.sin(angle)

    def local(f):
        return lambda x, y: f(32 + (x - 32) * ca - (y - 32) * sa, 32 + (x - 32) * sa + (y - 32) * ca)

    diamond = [(32, 18), (42, 32), (32, 46), (22, 32)]
    return icon([(local(lambda x, y: sd_box(x, y, 32, 32, 18, 25, 5)), WHITE),
                 (local(lambda x, y: sd_polygon(x, y, diamond)), RED)])


def person(body, extra=()):
    return icon([(lambda x, y: sd_box(x, y, 32, 50, 20, 10, 10), body),
                 (lambda x, y: sd_circle(x, y, 32, 24, 11), SKIN)] + list(extra))


def visitor():
    return person(BLUE)


def manager():
    collar = [(24, 40), (40, 40), (32, 52)]
    tie = [(30, 42), (34, 42), (36, 55), (32, 59), (28, 55)]
    hat = [(lambda x, y: sd_box(x, y, 32, 15, 17, 2.5, 1.5), SUIT), (lambda x, y: sd_box(x, y, 32, 9, 10, 5.5, 2), SUIT)]
    return person(SUIT, [(lambda x, y: sd_polygon(x, y, collar), WHITE),
                         (lambda x, y: sd_polygon(x, y, tie), RED)] + hat)


def quests():
    def check(x, y):
        return min(sd_capsule(x, y, 22, 36, 29, 43, 3.2), sd_capsule(x, y, 29, 43, 42, 27, 3.2))

    return icon([(lambda x, y: sd_box(x, y, 32, 34, 21, 26, 5), BROWN),
                 (lambda x, y: sd_box(x, y, 32, 36, 16, 20, 2), WHITE),
                 (lambda x, y: sd_box(x, y, 32, 10, 9, 5, 2.5), GREY),
                 (check, GREEN),
                 (lambda x, y: sd_capsule(x, y, 22, 50, 42, 50, 2), GREY)])


def calendar():
    cells = [(22 + 10 * i, 38 + 9 * j) for j in range(2) for i in range(3)]

    def grid(x, y):
        return min(sd_box(x, y, cx, cy, 3.4, 3, 1) for cx, cy in cells[1:])

    return icon([(lambda x, y: sd_box(x, y, 32, 36, 24, 22, 6), WHITE),
                 (lambda x, y: max(sd_box(x, y, 32, 36, 24, 22, 6), y - 26), RED),
                 (grid, GREY),
                 (lambda x, y: sd_box(x, y, cells[0][0], cells[0][1], 3.4, 3, 1), RED),
                 (lambda x, y: sd_capsule(x, y, 22, 8, 22, 18, 3), OUTLINE),
                 (lambda x, y: sd_capsule(x, y, 42, 8, 42, 18, 3), OUTLINE)])


def settings():
    def cog(x, y):
        r = math.hypot(x - 32, y - 32)
        a = math.atan2(y - 32, x - 32)
        tooth = 0.5 + 0.5 * math.cos(a * 8)
        outer = 20 + 7 * min(1.0, tooth / 0.45)
        return max(r - outer, 9 - r)

    return icon([(cog, WHITE), (ring(32, 32, 9, 13), GREY)])


def sound():
    body = [(10, 25), (22, 25), (36, 12), (36, 52), (22, 39), (10, 39)]

    def wave(r0, r1):
        return lambda x, y: max(ring(34, 32, r0, r1)(x, y), 40 - x, abs(y - 32) - (x - 34) * 1.1)

    return icon([(lambda x, y: sd_polygon(x, y, body), WHITE), (wave(12, 17), WHITE), (wave(21, 26), WHITE)])


# Sliced pictures: white (the image's colour tints them) over a soft shadow cast downwards. The
# insets cover the rounded corners, the shadow and a button's lip, so only flat colour stretches.
PANEL = 96


def panel(radius, lip):
    top, bottom, side, drop = 3.0, 86.0, 4.0, 6.0
    cx, cy, hw, hh = PANEL / 2, (top + bottom) / 2, PANEL / 2 - side, (bottom - top) / 2

    def shade(x, y):
        d = sd_box(x, y, cx, cy, hw, hh, radius)
        if d <= 0:
            if lip and y > bottom - lip:
                return (0.72, 0.72, 0.76, 1.0)
            if lip and y < top + 10 and d > -4:
                return (1.0, 1.0, 1.0, 1.0)
            k = 1.0 if not lip else 0.93
            return (k, k, k, 1.0)
        s = sd_box(x, y, cx, cy + drop, hw, hh, radius)
        a = 0.38 * max(0.0, min(1.0, (5.0 - s) / 7.0))
        return (0.0, 0.0, 0.0, a) if a > 0 else None

    insets = {"border": [int(radius + side + 4), int(PANEL - bottom + radius + 2), int(radius + side + 4), int(top + radius + 2)]}
    return PANEL, PANEL, render(PANEL, PANEL, shade), insets


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sprites")
    os.makedirs(out, exist_ok=True)
    pictures = [("toggle_on", toggle(True)), ("toggle_off", toggle(False))]
    for name, make in (("coin", coin), ("chip", chip), ("card", card), ("visitor", visitor), ("quests", quests),
                       ("calendar", calendar), ("manager", manager), ("settings", settings), ("sound", sound)):
        pictures.append(("icon_" + name, make()))
    for name, radius, lip in (("ui_panel", 26.0, 0.0), ("ui_button", 22.0, 7.0)):
        w, h, pixels, insets = panel(radius, lip)
        pictures.append((name, (w, h, pixels)))
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write(json.dumps(insets) + "\n")
    for name, (w, h, pixels) in pictures:
        write_png(os.path.join(out, name + ".png"), w, h, pixels)
        print("wrote", os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
