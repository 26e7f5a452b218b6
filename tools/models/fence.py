"""The park's fence: a "Post" (origin at its middle, 1 m tall) with a ball on top, and a
"Rail" (origin at its middle, 1 m long along x) that the scene stretches to each run."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402


def build():
    post = parts.group("Post", (0, 0, 0.5))
    parts.box("PostFoot", (0.22, 0.22, 0.1), (0, 0, -0.45), "#d9d4c7", post, bevel=0.02)
    parts.box("PostShaft", (0.14, 0.14, 0.86), (0, 0, 0.0), "#f4f1ea", post, bevel=0.025)
    parts.sphere("PostCap", 0.1, (0, 0, 0.5), "#d8323a", post, segments=12)
    rail = parts.group("Rail", (0, 0, 0.75))
    parts.box("RailTop", (1.0, 0.07, 0.09), (0, 0, 0), "#d8323a", rail, bevel=0.0)
    parts.box("RailLow", (1.0, 0.05, 0.06), (0, 0, -0.35), "#f4f1ea", rail, bevel=0.0)


parts.main(build, "fence", ao=dict(reach=0.3, strength=0.6))
