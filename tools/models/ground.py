"""The park's ground and roads.

"Grass" is the park's whole lawn, 60 x 80 m with its origin 10 cm under the top at the middle,
laid as 4 m tiles in two greens so distance and movement read on it; "LawnArea1" and
"LawnArea2" are the ground of the areas that open later (origin at the area's middle, 1.5 cm
under the top, which lies level with the flat box they stand in for). "RoadX" and "RoadZ" are a
stretch of road 1 m each way (origin at its middle, 2 cm thick), with a kerb along both sides of
its run (along x or along z): the scene scales them to each road's length and width.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import bpy  # noqa: E402
import parts  # noqa: E402

# The lawn in the scene's own terms (x right, z forward): where it lies and where its object
# stands, which its tiles are counted from.
LAWN = (-30, 30, -25, 55)  # x from, x to, z from, z to
LAWN_ORIGIN = (0, 15)
TILE = 4
GREENS = ("#86bd6c", "#7db264")
# The ground of each area, at its area's place: the tiles line up with the lawn's around it,
# so an opened area is one lawn with the park.
AREAS = (("LawnArea1", (14, 18), (14, 12)), ("LawnArea2", (-4.5, 35.4), (20, 16.4)))


def tiles(name, rect, origin, top, parent):
    """The lawn's tiles inside `rect` (scene x0, x1, z0, z1), cut at its edges, in two meshes of
    one green each, placed from `origin` (the scene x, z of the node) with their top at `top`."""
    x0, x1, z0, z1 = rect
    by_green = ([], [])
    nx = (LAWN[1] - LAWN[0]) // TILE
    nz = (LAWN[3] - LAWN[2]) // TILE
    for i in range(nx):
        for j in range(nz):
            tx0, tz0 = LAWN[0] + i * TILE, LAWN[2] + j * TILE
            a, b = max(tx0, x0), min(tx0 + TILE, x1)
            c, d = max(tz0, z0), min(tz0 + TILE, z1)
            if a < b and c < d:
                by_green[(i + j) % 2].append((a, b, c, d))
    for k, quads in enumerate(by_green):
        verts, faces = [], []
        for a, b, c, d in quads:
            # Blender's x is the scene's -x and its y the scene's -z.
            base = len(verts)
            for sx, sz in ((a, c), (a, d), (b, d), (b, c)):
                verts.append((-(sx - origin[0]), -(sz - origin[1]), top))
            faces.append((base, base + 1, base + 2, base + 3))
        mesh = bpy.data.meshes.new("%s%d" % (name, k))
        mesh.from_pydata(verts, [], faces)
        o = bpy.data.objects.new("%s%d" % (name, k), mesh)
        bpy.context.scene.collection.objects.link(o)
        mesh.materials.append(parts.material(GREENS[k]))
        o.parent = parent


def road(name, along_x):
    g = parts.group(name, (0, 0, 0))
    parts.box(name + "Top", (1.0, 1.0, 0.02), (0, 0, 0), "#6f7380", g, bevel=0.0)
    for side in (-1, 1):
        if along_x:
            parts.box(name + "Kerb%d" % side, (1.0, 0.07, 0.035), (0, side * 0.465, 0.008), "#eae6dc", g, bevel=0.0)
        else:
            parts.box(name + "Kerb%d" % side, (0.07, 1.0, 0.035), (side * 0.465, 0, 0.008), "#eae6dc", g, bevel=0.0)


def build():
    grass = parts.group("Grass", (0, 0, 0))
    tiles("Grass", LAWN, LAWN_ORIGIN, 0.1, grass)
    w, d = LAWN[1] - LAWN[0], LAWN[3] - LAWN[2]
    parts.box("Soil", (w, d, 0.2), (0, 0, -0.005), "#6b4f36", grass, bevel=0.0)
    for name, (cx, cz), (w, d) in AREAS:
        # Just under a carpet laid on the area, over the lawn below.
        tiles(name, (cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2), (cx, cz), 0.005, parts.group(name, (0, 0, 0)))
    road("RoadX", True)
    road("RoadZ", False)


parts.main(build, "ground")
