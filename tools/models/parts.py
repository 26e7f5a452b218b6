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


def box(name, size, location, colour, parent=None, bevel=0.02, rotation=(0, 0, 0), emission=0.0):
    """A box of `size` (x, y, z metres) centred on `location`, with rounded edges."""
    bpy.ops.mesh.primitive_cube_add(size=1, location=location, rotation=[math.radians(a) for a in rotation])
    o = bpy.context.active_object
    o.scale = size
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    bevel = min(bevel, min(size) * 0.45)
    return _finish(o, name, colour, parent, bevel, emission=emission)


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


def export(name, animations=False):
    """Writes content/models/<name>.glb from everything in the scene; `animations` adds every
    action kept in an NLA track, one glTF animation each, with its keys as they stand."""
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
        export_animations=animations,
        export_force_sampling=False,
        export_nla_strips=True,
        export_skins=True,
        export_def_bones=False,
        export_extras=False,
        export_cameras=False,
        export_lights=False,
    )
    print("wrote", os.path.relpath(path, ROOT))


def main(build, name):
    reset()
    build()
    export(name)
