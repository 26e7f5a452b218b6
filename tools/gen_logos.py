#!/usr/bin/env python3
"""Draws the inline label icons ChipLogo.png and CardLogo.png into content/sprites/.

Deterministic (no randomness, no outside libraries): the same script always writes the same
bytes, so the pictures can be redrawn and diffed. Shapes are sampled 4x4 per pixel for smooth
edges.

    python3 tools/gen_logos.py [output_dir]
"""
import math
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4


def write_png(path, pixels):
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
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 or None (transparent), x and y in pixel units,
    y growing downwards. Averages premultiplied samples."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    c = shade(x, y)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a <= 0:
                row.append((0, 0, 0, 0))
                continue
            rgb = [min(255, round(255 * (acc[i] / acc[3]))) for i in range(3)]
            row.append((rgb[0], rgb[1], rgb[2], min(255, round(255 * a))))
        rows.append(row)
    return rows


RED = (0.82, 0.12, 0.16, 1.0)
DARK_RED = (0.55, 0.05, 0.08, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)
GREY = (0.62, 0.64, 0.68, 1.0)


def chip(x, y):
    c = SIZE / 2
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    if r > 30:
        return None
    if r > 28.5:
        return DARK_RED  # rim
    # Six white edge marks, the way casino chips are striped.
    angle = math.degrees(math.atan2(dy, dx)) % 60
    if r > 23 and 20 <= angle < 40:
        return WHITE
    if 17 < r <= 20.5:
        return WHITE  # the ring
    return RED


def rounded_rect_distance(x, y, cx, cy, hw, hh, radius):
    qx = abs(x - cx) - (hw - radius)
    qy = abs(y - cy) - (hh - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    inside = min(max(qx, qy), 0)
    return outside + inside - radius


def card(x, y):
    c = SIZE / 2
    d = rounded_rect_distance(x, y, c, c, 22, 30, 6)
    if d > 0:
        return None
    if d > -1.5:
        return GREY  # edge
    # A diamond suit mark in the middle.
    if abs(x - c) / 11 + abs(y - c) / 15 <= 1:
        return RED
    return WHITE


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sprites")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "ChipLogo.png"), render(chip))
    write_png(os.path.join(out, "CardLogo.png"), render(card))


if __name__ == "__main__":
    main()
