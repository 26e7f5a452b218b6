"""Building blocks for the park's models: bevelled boxes, cylinders and spheres in flat
colours, put together in Blender and written as glTF binaries into content/models/.

Run a model's script with `blender -b -P tools/models/<name>.py`. Units are metres; Blender's
-Y side is the model's front (the side a visitor faces), Z is up, the origin sits on the floor
under the model's middle. A script gives the same file every time: no random numbers, no
time stamps, objects made in a fixed order.
"""
import math
import os
import sys

import bpy

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT_DIR = os.path.join(ROOT, "content", "models")


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()


def _linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


_materials = {}


def material(hex_colour, emission=0.0):
    """A flat material from an sRGB colour like "#d93a3a"; `emission` makes it glow."""
    key = (hex_colour, emission)
    if key in _materials:
        return _materials[key]
    h = hex_colour.lstrip("#")
    rgb = [_linear(int(h[i:i + 2], 16) / 255.0) for i in (0, 2, 4)]
    m = bpy.data.materials.new(name="%s%s" % (h, "_glow" if emission else ""))
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*rgb, 1.0)
    bsdf.inputs["Roughness"].default_value = 0.6
    bsdf.inputs["Metallic"].default_value = 0.0
    if emission:
        bsdf.inputs["Emission"].default_value = (*rgb, 1.0)
        bsdf.inputs["Emission Strength"].default_value = emission
    _materials[key] = m
    return m


def group(name, location=(0, 0, 0), parent=None, rotation=(0, 0, 0)):
    """An empty node that holds parts (a reel, a lever) so the game can move them as one."""
    o = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(o)
    o.location = location
    o.rotation_euler = [math.radians(a) for a in rotation]
    o.parent = parent
    return o


def _finish(o, name, colour, parent, bevel, segments=2, emission=0.0):
    # Every part's vertices are kept in its node's space, so no two parts share mesh data: the
    # exporter would otherwise merge equal parts in an order that changes from run to run.
    bpy.ops.object.select_all(action="DESELECT")
    o.select_set(True)
    bpy.context.view_layer.objects.active = o
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    o.name = name
    o.data.name = name
    o.data.materials.append(material(colour, emission))
    if bevel > 0:
        mod = o.modifiers.new("bevel", "BEVEL")
        mod.width = bevel
        mod.segments = segments
        mod.limit_method = "ANGLE"
        mod.harden_normals = False
    for p in o.data.polygons:
        p.use_smooth = False
    if parent is not None:
        o.parent = parent
    return o


def box(name, size, location, colour, parent=None, bevel=0.02, rotation=(0, 0, 0), emission=0.0, segments=2):
    """A box of `size` (x, y, z metres) centred on `location`, with rounded edges."""
    bpy.ops.mesh.primitive_cube_add(size=1, location=location, rotation=[math.radians(a) for a in rotation])
    o = bpy.context.active_object
    o.scale = size
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    bevel = min(bevel, min(size) * 0.45)
    return _finish(o, name, colour, parent, bevel, segments=segments, emission=emission)


def cylinder(name, radius, depth, location, colour, parent=None, bevel=0.01, rotation=(0, 0, 0), vertices=24,
             smooth=True, emission=0.0):
    """An upright cylinder (along z before `rotation`), centred on `location`."""
    bpy.ops.mesh.primitive_cylinder_add(vertices=vertices, radius=radius, depth=depth, location=location,
                                        rotation=[math.radians(a) for a in rotation])
    o = bpy.context.active_object
    o = _finish(o, name, colour, parent, min(bevel, depth * 0.4, radius * 0.4), emission=emission)
    if smooth:
        _smooth_sides(o)
    return o


def cone(name, radius1, radius2, depth, location, colour, parent=None, rotation=(0, 0, 0), vertices=16):
    bpy.ops.mesh.primitive_cone_add(vertices=vertices, radius1=radius1, radius2=radius2, depth=depth,
                                    location=location, rotation=[math.radians(a) for a in rotation])
    o = bpy.context.active_object
    return _finish(o, name, colour, parent, 0)


def sphere(name, radius, location, colour, parent=None, segments=16, rings=10, scale=(1, 1, 1), emission=0.0):
    # An ico sphere is all triangles: the exporter splits a UV sphere's quads in an order that
    # changes from run to run. `segments` above 10 gives the finer one.
    bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=2 if segments > 10 else 1, radius=radius, location=location)
    o = bpy.context.active_object
    o.scale = scale
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    return _finish(o, name, colour, parent, 0, emission=emission)


def _smooth_sides(o):
    # Round sides read soft, flat caps stay crisp.
    for p in o.data.polygons:
        p.use_smooth = abs(p.normal.z) < 0.5


# Directions over the upper half of a sphere (z up), spread evenly and weighted towards the pole
# as diffuse light is: a fixed set, so the bake is the same every run.
def _hemisphere(count):
    golden = math.pi * (3.0 - math.sqrt(5.0))
    out = []
    for i in range(count):
        r = math.sqrt((i + 0.5) / count)
        a = i * golden
        out.append((r * math.cos(a), r * math.sin(a), math.sqrt(max(0.0, 1.0 - r * r))))
    return out


def bake_ao(reach=0.6, strength=0.75, rays=48, ground=True, skip=()):
    """Darkens each vertex's colour by how much of the sky the model hides from it.

    Every part is tested against every other (and the floor when `ground`), so the foot of a
    cabinet, the inside of a hopper and the gaps between slats come out darker. `reach` is how
    far (metres) another surface still shades; parts named in `skip` are left as they are
    (glowing bulbs). Bevels are applied first so the shading follows the rounded edges.
    """
    from mathutils import Vector
    from mathutils.bvhtree import BVHTree

    meshes = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    meshes.sort(key=lambda o: o.name)
    for o in meshes:
        bpy.ops.object.select_all(action="DESELECT")
        o.select_set(True)
        bpy.context.view_layer.objects.active = o
        for mod in list(o.modifiers):
            bpy.ops.object.modifier_apply(modifier=mod.name)
    verts, polys = [], []
    for o in meshes:
        m = o.matrix_world
        base = len(verts)
        verts.extend(m @ v.co for v in o.data.vertices)
        polys.extend([base + i for i in p.vertices] for p in o.data.polygons)
    if ground:
        base = len(verts)
        verts.extend(Vector(c) for c in ((-50, -50, -0.001), (50, -50, -0.001), (50, 50, -0.001), (-50, 50, -0.001)))
        polys.append([base, base + 1, base + 2, base + 3])
    tree = BVHTree.FromPolygons(verts, polys, epsilon=0.0)
    dirs = _hemisphere(rays)
    up = Vector((0, 0, 1))
    for o in meshes:
        mesh = o.data
        attr = mesh.color_attributes.new("AO", "FLOAT_COLOR", "POINT")
        if o.name in skip:
            for d in attr.data:
                d.color = (1, 1, 1, 1)
            continue
        m = o.matrix_world
        nm = m.to_3x3().inverted_safe().transposed()
        for v, d in zip(mesh.vertices, attr.data):
            p = m @ v.co
            n = (nm @ v.normal).normalized()
            # A frame that turns the pole of the fixed directions onto the normal.
            t = n.cross(up if abs(n.z) < 0.9 else Vector((1, 0, 0))).normalized()
            b = n.cross(t)
            origin = p + n * 0.002
            hidden = 0.0
            for dx, dy, dz in dirs:
                ray = t * dx + b * dy + n * dz
                hit = tree.ray_cast(origin, ray, reach)
                if hit[0] is not None:
                    # Nearby surfaces shade more than ones at the edge of the reach.
                    hidden += 1.0 - (hit[3] / reach) ** 2
            ao = 1.0 - strength * hidden / len(dirs)
            d.color = (ao, ao, ao, 1.0)
        mesh.color_attributes.active_color = attr


def merge_parts():
    """Joins the parts under each node that share a material into one mesh.

    The renderer draws every mesh of a model on its own, so a cabinet of forty parts in five
    colours is drawn five times instead of forty. Nodes (the empties the game moves) stay.
    """
    for o in list(bpy.context.scene.objects):
        if o.type == "MESH":
            bpy.ops.object.select_all(action="DESELECT")
            o.select_set(True)
            bpy.context.view_layer.objects.active = o
            for mod in list(o.modifiers):
                bpy.ops.object.modifier_apply(modifier=mod.name)
    holders = sorted((o for o in bpy.context.scene.objects if o.type == "EMPTY"), key=lambda o: o.name)
    for holder in holders:
        by_material = {}
        for child in sorted(holder.children, key=lambda o: o.name):
            if child.type == "MESH" and len(child.data.materials) == 1 and not child.children:
                by_material.setdefault(child.data.materials[0].name, []).append(child)
        for mat, group in sorted(by_material.items()):
            if len(group) < 2:
                continue
            bpy.ops.object.select_all(action="DESELECT")
            for o in group:
                o.select_set(True)
            bpy.context.view_layer.objects.active = group[0]
            bpy.ops.object.join()
            joined = bpy.context.view_layer.objects.active
            joined.name = "%s_%s" % (holder.name, mat)
            joined.data.name = joined.name


def export(name):
    """Writes content/models/<name>.glb from everything in the scene."""
    # The exporter shares equal index lists between meshes through a cache that it empties at
    # moments that differ from run to run; without it every mesh keeps its own and the file is
    # the same each time.
    from io_scene_gltf2.blender.exp import gltf2_blender_gather_accessors as accessors
    accessors.gather_accessor = getattr(accessors.gather_accessor, "__wrapped__", accessors.gather_accessor)
    os.makedirs(OUT_DIR, exist_ok=True)
    path = os.path.join(OUT_DIR, name + ".glb")
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_apply=True,
        export_yup=True,
        export_normals=True,
        export_texcoords=False,
        export_colors=True,
        export_materials="EXPORT",
        export_animations=False,
        export_extras=False,
        export_cameras=False,
        export_lights=False,
    )
    print("wrote", os.path.relpath(path, ROOT))


def main(build, name, ao=None):
    """Builds and writes one model; `ao` (the keywords of bake_ao) shades it, None leaves it flat."""
    reset()
    build()
    if ao is not None:
        bake_ao(**ao)
    merge_parts()
    export(name)
