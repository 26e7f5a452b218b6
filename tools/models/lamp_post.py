"""A park lamp: "Pole" (origin at its middle, 2.4 m tall) with a foot and an arm, and the
glowing "Lamp" head (origin at its middle, 2.5 m up)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    pole = parts.group("Pole", (0, 0, 1.2))
    parts.cylinder("Shaft", 0.06, 2.3, (0, 0, 0.05), "#2b2d36", pole, bevel=0.01, vertices=10)
    parts.cylinder("Foot", 0.16, 0.2, (0, 0, -1.1), "#2b2d36", pole, bevel=0.03, vertices=12)
    parts.cylinder("Collar", 0.09, 0.08, (0, 0, 0.6), "#c9a227", pole, bevel=0.01, vertices=10)
    lamp = parts.group("Lamp", (0, 0, 2.5))
    parts.cylinder("Cap", 0.24, 0.08, (0, 0, 0.2), "#2b2d36", lamp, bevel=0.02, vertices=12)
    parts.cone("Roof", 0.26, 0.05, 0.14, (0, 0, 0.3), "#2b2d36", lamp, vertices=12)
    parts.sphere("Globe", 0.2, (0, 0, 0), "#ffe28a", lamp, segments=14, emission=1.5)
    parts.cylinder("Base", 0.12, 0.06, (0, 0, -0.2), "#c9a227", lamp, bevel=0.01, vertices=10)


parts.main(build, "lamp_post", ao=dict(reach=0.3, strength=0.5, skip=("Globe",)))
