#!/usr/bin/env python3
"""Draws the pictures of the settings panel into content/sprites/: the two states of a switch
(toggle_on.png, toggle_off.png) and the gear of the settings button (settings_icon.png).

Deterministic (no randomness, no outside libraries): the same script always writes the same
bytes. Shapes are sampled 4x4 per pixel for smooth edges.

    python3 tools/gen_ui_sprites.py [output_dir]
"""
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


def gear():
    size = 96
    c = size / 2

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        # Eight teeth: the outline swells to the tooth radius over part of each eighth.
        tooth = 0.5 + 0.5 * math.cos(angle * 8)
        outer = 34 + 9 * (1.0 if tooth > 0.45 else tooth / 0.45)
        if r <= outer and r >= 13:
            return (0.95, 0.95, 0.97, 1.0)
        return None

    return size, size, render(size, size, shade)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sprites")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, pixels) in (("toggle_on.png", toggle(True)), ("toggle_off.png", toggle(False)),
                                 ("settings_icon.png", gear())):
        write_png(os.path.join(out, name), w, h, pixels)
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
