"""The slot machine: a cabinet with a light bar and a screen frame, three reels and a lever.

The game moves the reels and the lever, so each is a node of its own, drawn by the object that
moves: "Cabinet" (origin at the cabinet's middle, 1.1 m up), "Reel0".."Reel2" (upright drums
that their objects lay on their side) and "LeverStick" and "LeverKnob". Other machines call
build() with their own colours.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402

SYMBOLS = ["#e02b2b", "#f2b705", "#2b7de0", "#27a844", "#8e44ad", "#f2b705"]
# How the cabinet is shaded: the glowing bulbs stay as bright as they are.
AO = dict(skip=tuple("Bulb%d" % i for i in range(5)))


def build(body="#8c1f2e", trim="#f2b705", dark="#2a2330", glow="#ffd84a"):
    cab = parts.group("Cabinet", (0, 0, 1.1))
    parts.box("Plinth", (1.5, 1.1, 0.2), (0, 0, -1.0), dark, cab, bevel=0.04)
    parts.box("Body", (1.4, 1.0, 1.7), (0, 0, -0.05), body, cab, bevel=0.07)
    parts.box("Crown", (1.46, 1.06, 0.34), (0, 0, 0.93), trim, cab, bevel=0.06)
    parts.box("LightBar", (1.16, 0.05, 0.16), (0, -0.53, 0.93), glow, cab, bevel=0.02, emission=2.0)
    for i in range(5):
        parts.sphere("Bulb%d" % i, 0.045, (-0.5 + i * 0.25, -0.56, 0.93), "#fff4c2", cab, segments=8, rings=5,
                     emission=3.0)
    # The frame round the screen the reels turn behind.
    for name, size, loc in (("FrameTop", (1.24, 0.1, 0.08), (0, -0.5, 0.69)),
                            ("FrameBottom", (1.24, 0.1, 0.08), (0, -0.5, 0.01)),
                            ("FrameLeft", (0.08, 0.1, 0.68), (-0.6, -0.5, 0.35)),
                            ("FrameRight", (0.08, 0.1, 0.68), (0.6, -0.5, 0.35))):
        parts.box(name, size, loc, trim, cab, bevel=0.02)
    parts.box("Panel", (1.3, 0.36, 0.1), (0, -0.62, -0.2), dark, cab, bevel=0.03, rotation=(-18, 0, 0))
    for i, c in enumerate(("#e02b2b", "#27a844", "#2b7de0")):
        parts.cylinder("Button%d" % i, 0.06, 0.05, (-0.35 + i * 0.35, -0.64, -0.14), c, cab, bevel=0.01,
                       rotation=(-18, 0, 0), vertices=12, emission=0.6)
    parts.box("Tray", (0.6, 0.18, 0.12), (0, -0.56, -0.75), dark, cab, bevel=0.03)
    parts.box("LeverMount", (0.12, 0.3, 0.3), (-0.73, 0, 0.1), trim, cab, bevel=0.03)

    for r in range(3):
        reel = parts.group("Reel%d" % r, (0.36 * (r - 1), -0.45, 1.45))
        parts.cylinder("Drum%d" % r, 0.15, 0.26, (0, 0, 0), "#f7f3e8", reel, bevel=0.01, vertices=20)
        for end in (-1, 1):
            parts.cylinder("Rim%d%s" % (r, "ab"[end > 0]), 0.157, 0.02, (0, 0, end * 0.13), trim, reel, bevel=0.004,
                           vertices=20)
        for i in range(6):
            a = math.radians(i * 60 + r * 20)
            parts.box("Symbol%d_%d" % (r, i), (0.02, 0.08, 0.12), (math.cos(a) * 0.148, math.sin(a) * 0.148, 0),
                      SYMBOLS[(i + r) % len(SYMBOLS)], reel, bevel=0.008, rotation=(0, 0, i * 60 + r * 20))

    stick = parts.group("LeverStick", (-0.8, 0, 1.55))
    parts.cylinder("Stick", 0.03, 0.7, (0, 0, 0), "#c8ccd4", stick, bevel=0.01, vertices=10)
    knob = parts.group("LeverKnob", (-0.8, 0, 1.92))
    parts.sphere("Knob", 0.08, (0, 0, 0), "#e02b2b", knob, segments=14, rings=8)


if __name__ == "__main__":
    parts.main(build, "slot_machine", ao=AO)
