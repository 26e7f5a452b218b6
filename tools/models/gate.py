"""The entrance gate: two striped "Pillar"s (origin at their middle, 2.4 m tall) topped with
lamps, and the "Arch" (origin at its middle, 3.6 m wide) with a marquee of bulbs."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    pillar = parts.group("Pillar", (0, 0, 1.2))
    parts.box("PillarFoot", (0.56, 0.56, 0.24), (0, 0, -1.08), "#d9a21b", pillar, bevel=0.04)
    for i in range(4):
        parts.box("PillarBand%d" % i, (0.42, 0.42, 0.46), (0, 0, -0.72 + i * 0.46),
                  "#f2c230" if i % 2 == 0 else "#d8323a", pillar, bevel=0.03)
    parts.box("PillarCap", (0.52, 0.52, 0.12), (0, 0, 1.14), "#d9a21b", pillar, bevel=0.03)
    parts.sphere("PillarLamp", 0.16, (0, 0, 1.34), "#fff1b0", pillar, segments=12, emission=1.5)
    arch = parts.group("Arch", (0, 0, 2.5))
    parts.box("ArchBeam", (3.6, 0.4, 0.35), (0, 0, 0), "#d8323a", arch, bevel=0.06)
    parts.box("ArchSign", (2.0, 0.12, 0.7), (0, -0.12, 0.42), "#f2c230", arch, bevel=0.06)
    parts.box("ArchSignFace", (1.8, 0.04, 0.52), (0, -0.19, 0.42), "#7a1f3d", arch, bevel=0.02)
    for i in range(7):
        parts.sphere("ArchBulb%d" % i, 0.045, (-0.72 + i * 0.24, -0.22, 0.42), "#fff1b0", arch, segments=8,
                     emission=2.5)
    for i in range(9):
        parts.sphere("BeamBulb%d" % i, 0.04, (-1.6 + i * 0.4, -0.21, 0.0), "#fff1b0", arch, segments=8, emission=2.5)


BULBS = tuple("ArchBulb%d" % i for i in range(7)) + tuple("BeamBulb%d" % i for i in range(9)) + ("PillarLamp",)
parts.main(build, "gate", ao=dict(reach=0.4, strength=0.6, skip=BULBS))
