"""A cardboard box, 55 x 55 x 40 cm, its middle at the origin, taped across the top."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    parts.box("Carton", (0.55, 0.55, 0.4), (0, 0, 0), "#c8955a", bevel=0.025)
    parts.box("Tape", (0.12, 0.57, 0.41), (0, 0, 0), "#e8cf8f", bevel=0.01)
    parts.box("Label", (0.18, 0.005, 0.1), (0.14, -0.278, 0.05), "#f4f1ea", bevel=0.0)


parts.main(build, "box")
