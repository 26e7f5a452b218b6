"""A bundle of bank notes, 50 x 26 cm and 6 cm thick, its middle at the origin."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    parts.box("Notes", (0.5, 0.26, 0.06), (0, 0, 0), "#3fae5a", bevel=0.012)
    parts.box("Band", (0.09, 0.27, 0.064), (0, 0, 0), "#f2e6b8", bevel=0.006)
    parts.cylinder("Seal", 0.05, 0.066, (0.17, 0, 0), "#2e8a46", bevel=0.0, vertices=12, smooth=False)
    parts.cylinder("Seal2", 0.05, 0.066, (-0.17, 0, 0), "#2e8a46", bevel=0.0, vertices=12, smooth=False)


parts.main(build, "money_bill")
