"""The park's ground and roads.

"Grass" is the park's whole lawn, 60 x 80 m with its origin 10 cm under the top at the middle,
laid as 4 m tiles in two greens so distance and movement read on it. "RoadX" and "RoadZ" are a
stretch of road 1 m each way (origin at its middle, 2 cm thick), with a kerb along both sides of
its run (along x or along z): the scene scales them to each road's length and width.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import bpy  # noqa: E402
import parts  # noqa: E402

WIDTH, DEPTH, TILE = 60, 80, 4
GREENS = ("#86bd6c", "#7db264")


def tiles(name, colour, odd, parent):
    # Every tile of one green in one mesh: two meshes draw the whole lawn.
    verts, faces = [], []
    nx, ny = WIDTH // TILE, DEPTH // TILE
    for i in range(nx):
        for j in range(ny):
            if (i + j) % 2 != odd:
                continue
            x0, y0 = -WIDTH / 2 + i * TILE, -DEPTH / 2 + j * TILE
            base = len(verts)
            verts += [(x0, y0, 0.1), (x0 + TILE, y0, 0.1), (x0 + TILE, y0 + TILE, 0.1), (x0, y0 + TILE, 0.1)]
            faces.append((base, base + 1, base + 2, base + 3))
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, [], faces)
    o = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(o)
    mesh.materials.append(parts.material(colour))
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
    tiles("GrassLight", GREENS[0], 0, grass)
    tiles("GrassDark", GREENS[1], 1, grass)
    parts.box("Soil", (WIDTH, DEPTH, 0.2), (0, 0, -0.005), "#6b4f36", grass, bevel=0.0)
    road("RoadX", True)
    road("RoadZ", False)


parts.main(build, "ground")
