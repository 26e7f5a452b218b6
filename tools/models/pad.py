"""The pads the player pays into: a bevelled frame round a dark inset, and the icons that say
what a pad buys.

Frames ("StationFrame", "EmployeeFrame": 2 x 2 m, origin 2 cm up at the middle of the plate)
and insets ("StationInner", "EmployeeInner": 1.6 x 1.6 m, origin 4.5 cm up) lie flat; the
icons stand up, origin at their middle: "IconStation" (a small machine: a pad that opens a
station), "IconUpgrade" (an arrow: a pad that raises a station's level), "IconEmployee" (a
head and shoulders in a cap: a pad that hires).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def frame(name, light, dark, stud):
    g = parts.group(name, (0, 0, 0.02))
    parts.box("%sBase" % name, (2.0, 2.0, 0.04), (0, 0, 0), dark, g, bevel=0.01)
    for side, size, loc in (("N", (2.0, 0.2, 0.08), (0, 0.9, 0.02)), ("S", (2.0, 0.2, 0.08), (0, -0.9, 0.02)),
                            ("E", (0.2, 1.6, 0.08), (0.9, 0, 0.02)), ("W", (0.2, 1.6, 0.08), (-0.9, 0, 0.02))):
        parts.box("%sRim%s" % (name, side), size, loc, light, g, bevel=0.03)
    for i, (x, y) in enumerate(((-0.9, -0.9), (0.9, -0.9), (0.9, 0.9), (-0.9, 0.9))):
        parts.cylinder("%sStud%d" % (name, i), 0.06, 0.03, (x, y, 0.07), stud, g, bevel=0.01, vertices=10)
    # Arrows on the rim point into the pad: step on here.
    for i, (x, y, rot) in enumerate(((0, -0.9, 0), (0, 0.9, 180), (0.9, 0, 90), (-0.9, 0, -90))):
        parts.box("%sChevron%d" % (name, i), (0.22, 0.06, 0.012), (x, y, 0.066), stud, g, bevel=0.0,
                  rotation=(0, 0, rot))


def inner(name, colour, line):
    g = parts.group(name, (0, 0, 0.045))
    parts.box("%sPlate" % name, (1.6, 1.6, 0.01), (0, 0, 0), colour, g, bevel=0.0)
    parts.box("%sEdge" % name, (1.5, 1.5, 0.004), (0, 0, 0.006), line, g, bevel=0.0)
    parts.box("%sFill" % name, (1.44, 1.44, 0.004), (0, 0, 0.007), colour, g, bevel=0.0)


def icon_station():
    g = parts.group("IconStation", (0, 0, 0))
    parts.box("MiniBody", (0.42, 0.26, 0.5), (0, 0, -0.04), "#d93a3a", g, bevel=0.05)
    parts.box("MiniCrown", (0.46, 0.3, 0.1), (0, 0, 0.25), "#f2b705", g, bevel=0.03)
    parts.box("MiniScreen", (0.34, 0.02, 0.16), (0, -0.135, 0.07), "#fff6dc", g, bevel=0.005)
    for i, c in enumerate(("#e02b2b", "#27a844", "#2b7de0")):
        parts.box("MiniSymbol%d" % i, (0.07, 0.012, 0.09), (-0.1 + i * 0.1, -0.147, 0.07), c, g, bevel=0.0)
    parts.cylinder("MiniStick", 0.015, 0.26, (0.25, 0, 0.12), "#c8ccd4", g, bevel=0.004, vertices=8)
    parts.sphere("MiniKnob", 0.04, (0.25, 0, 0.26), "#e02b2b", g, segments=8)


def icon_upgrade():
    g = parts.group("IconUpgrade", (0, 0, 0))
    parts.box("ArrowShaft", (0.16, 0.12, 0.3), (0, 0, -0.12), "#3cc46a", g, bevel=0.03)
    # The head: two slanted bars meeting at the tip read as an arrow from every side.
    for side in (-1, 1):
        parts.box("ArrowHead%s" % "LR"[side > 0], (0.34, 0.12, 0.15), (side * 0.1, 0, 0.1), "#3cc46a", g, bevel=0.03,
                  rotation=(0, side * 40, 0))
    parts.box("ArrowBase", (0.3, 0.14, 0.06), (0, 0, -0.28), "#2a9a50", g, bevel=0.02)


def icon_employee():
    g = parts.group("IconEmployee", (0, 0, 0))
    parts.sphere("Head", 0.13, (0, 0, 0.1), "#f3c9a0", g, segments=14)
    parts.cylinder("Cap", 0.135, 0.07, (0, 0, 0.2), "#2b7de0", g, bevel=0.02, vertices=16)
    parts.box("Peak", (0.16, 0.12, 0.02), (0, -0.13, 0.175), "#2b7de0", g, bevel=0.008)
    parts.sphere("Shoulders", 0.2, (0, 0, -0.2), "#2b7de0", g, segments=14, scale=(1.1, 0.7, 0.55))
    parts.box("Badge", (0.07, 0.02, 0.06), (0.08, -0.135, -0.16), "#f2b705", g, bevel=0.005)


def build():
    frame("StationFrame", "#f2c230", "#8a6a12", "#fff3c4")
    frame("EmployeeFrame", "#3fa7d6", "#1c4f6b", "#e6f6ff")
    inner("StationInner", "#3a2f12", "#5a4a1e")
    inner("EmployeeInner", "#12283a", "#1f4058")
    icon_station()
    icon_upgrade()
    icon_employee()


parts.main(build, "pad", ao=dict(reach=0.25, strength=0.6, ground=True))
