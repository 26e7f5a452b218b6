"""A deck of cards, 32 x 46 cm and 6 cm thick, its middle at the origin."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    parts.box("Deck", (0.32, 0.46, 0.05), (0, 0, -0.005), "#f7f5ef", bevel=0.015)
    parts.box("Back", (0.28, 0.42, 0.012), (0, 0, 0.024), "#2b5fd9", bevel=0.006)
    parts.box("Diamond", (0.1, 0.1, 0.006), (0, 0, 0.031), "#f7f5ef", bevel=0.0, rotation=(0, 0, 45))


parts.main(build, "card")
