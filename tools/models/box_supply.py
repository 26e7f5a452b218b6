"""The pallet boxes are delivered on ("Pallet", origin at its middle, 2.6 x 2 m, 10 cm tall)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    pallet = parts.group("Pallet", (0, 0, 0.05))
    for i in range(5):
        parts.box("Plank%d" % i, (2.6, 0.34, 0.04), (0, -0.8 + i * 0.4, 0.03), "#a87f50", pallet, bevel=0.01)
    for i in range(3):
        parts.box("Runner%d" % i, (0.16, 2.0, 0.06), (-1.15 + i * 1.15, 0, -0.02), "#7a5a36", pallet, bevel=0.01)


parts.main(build, "box_supply", ao=dict(reach=0.4, strength=0.6))
