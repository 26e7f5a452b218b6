"""The park's walking figure, shared by the player, visitors and employees: one skinned mesh on
an armature of eleven bones, with the clips "Idle", "Walk", "CarryIdle", "CarryWalk" and "Cheer".

The game tints the figure per character by material name: "Body" (shirt and sleeves), "Skin",
"Legs" (trousers) and "Eyes" (eyes and mouth) take the character's colours; "Shoes" and
"Hair" keep their own. Every part follows one bone rigidly, so the low-poly facets stay crisp.

The rest pose matches the primitive figure the game draws without a model: feet on the floor,
facing the front, the head's middle 1.66 m up and the shoulders 1.4 m up, so hats and bow ties
placed for one sit on the other. The walk clips are one stride (two steps) each; the game plays
them in step with the character's speed, so their length is only their pace at speed 1.
"""
import math
import os
import sys

import bpy
from mathutils import Matrix, Quaternion, Vector

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402

FPS = 24

COLOURS = {
    "Body": "#4a90e2",
    "Skin": "#f2c4a0",
    "Legs": "#2f3b52",
    "Eyes": "#1e1e28",
    "Shoes": "#3a2e2a",
    "Hair": "#5b3a24",
}

# name, head, tail, parent (armature space: metres, Z up, -Y the front)
BONES = [
    ("Hips", (0, 0, 0.80), (0, 0, 0.95), None),
    ("Spine", (0, 0, 0.95), (0, 0, 1.40), "Hips"),
    ("Head", (0, 0, 1.45), (0, 0, 1.86), "Spine"),
    ("UpperArm.L", (0.31, 0, 1.40), (0.32, 0, 1.13), "Spine"),
    ("LowerArm.L", (0.32, 0, 1.13), (0.33, 0, 0.86), "UpperArm.L"),
    ("UpperArm.R", (-0.31, 0, 1.40), (-0.32, 0, 1.13), "Spine"),
    ("LowerArm.R", (-0.32, 0, 1.13), (-0.33, 0, 0.86), "UpperArm.R"),
    ("UpperLeg.L", (0.12, 0, 0.80), (0.12, 0, 0.43), "Hips"),
    ("LowerLeg.L", (0.12, 0, 0.43), (0.12, 0, 0.09), "UpperLeg.L"),
    ("UpperLeg.R", (-0.12, 0, 0.80), (-0.12, 0, 0.43), "Hips"),
    ("LowerLeg.R", (-0.12, 0, 0.43), (-0.12, 0, 0.09), "UpperLeg.R"),
]

_slots = {}


def slot(name):
    if name not in _slots:
        m = parts.material(COLOURS[name])
        m.name = name
        _slots[name] = m
    return _slots[name]


def finish(o, name, material, bone, bevel=0.0, smooth=False):
    slot(material)
    parts._finish(o, name, COLOURS[material], None, bevel, segments=1)
    # Applied now: joining keeps only the first part's modifiers.
    for mod in list(o.modifiers):
        bpy.ops.object.modifier_apply(modifier=mod.name)
    for p in o.data.polygons:
        p.use_smooth = smooth and abs(p.normal.z) < 0.5
    group = o.vertex_groups.new(name=bone)
    group.add([v.index for v in o.data.vertices], 1.0, "REPLACE")
    return o


def box(name, size, location, material, bone, bevel=0.03, rotation=(0, 0, 0)):
    bpy.ops.mesh.primitive_cube_add(size=1, location=location, rotation=[math.radians(a) for a in rotation])
    o = bpy.context.active_object
    o.scale = size
    return finish(o, name, material, bone, min(bevel, min(size) * 0.45))


def limb(name, radius, top, bottom, material, bone, vertices=8):
    """A tapered 8-sided tube from `top` to `bottom` (radius at the top, a little less below)."""
    a, b = Vector(top), Vector(bottom)
    bpy.ops.mesh.primitive_cone_add(vertices=vertices, radius1=radius * 0.88, radius2=radius, depth=(a - b).length,
                                    location=(a + b) / 2)
    o = bpy.context.active_object
    o.rotation_euler = (a - b).to_track_quat("Z", "Y").to_euler()
    return finish(o, name, material, bone, smooth=True)


def ball(name, radius, location, material, bone, scale=(1, 1, 1), fine=False):
    bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=2 if fine else 1, radius=radius, location=location)
    o = bpy.context.active_object
    o.scale = scale
    return finish(o, name, material, bone)


def build_mesh():
    made = [
        box("Pelvis", (0.44, 0.30, 0.2), (0, 0, 0.84), "Legs", "Hips", bevel=0.06),
        box("Torso", (0.5, 0.34, 0.6), (0, 0, 1.16), "Body", "Spine", bevel=0.1),
        box("Collar", (0.2, 0.12, 0.06), (0, 0, 1.46), "Skin", "Spine", bevel=0),
        ball("Skull", 0.205, (0, -0.01, 1.66), "Skin", "Head", scale=(1, 1, 0.92), fine=True),
        ball("Hair", 0.215, (0, 0.015, 1.69), "Hair", "Head", scale=(1.0, 1.0, 0.85), fine=True),
        ball("EyeL", 0.04, (0.085, -0.195, 1.69), "Eyes", "Head", scale=(0.9, 0.6, 1.2)),
        ball("EyeR", 0.04, (-0.085, -0.195, 1.69), "Eyes", "Head", scale=(0.9, 0.6, 1.2)),
        box("Smile", (0.1, 0.02, 0.022), (0, -0.215, 1.59), "Eyes", "Head", bevel=0),
        ball("Nose", 0.035, (0, -0.225, 1.64), "Skin", "Head"),
        ball("EarL", 0.05, (0.215, -0.01, 1.66), "Skin", "Head", scale=(0.5, 0.8, 1.0)),
        ball("EarR", 0.05, (-0.215, -0.01, 1.66), "Skin", "Head", scale=(0.5, 0.8, 1.0)),
    ]
    for side, x in (("L", 1), ("R", -1)):
        made += [
            ball("Shoulder" + side, 0.1, (x * 0.3, 0, 1.38), "Body", "UpperArm." + side),
            limb("Sleeve" + side, 0.085, (x * 0.31, 0, 1.38), (x * 0.32, 0, 1.12), "Body", "UpperArm." + side),
            limb("Forearm" + side, 0.065, (x * 0.32, 0, 1.14), (x * 0.33, 0, 0.9), "Skin", "LowerArm." + side),
            ball("Hand" + side, 0.075, (x * 0.335, -0.01, 0.85), "Skin", "LowerArm." + side),
            limb("Thigh" + side, 0.105, (x * 0.12, 0, 0.82), (x * 0.12, 0, 0.42), "Legs", "UpperLeg." + side),
            limb("Shin" + side, 0.085, (x * 0.12, 0, 0.44), (x * 0.12, 0, 0.1), "Legs", "LowerLeg." + side),
            box("Shoe" + side, (0.15, 0.25, 0.1), (x * 0.12, -0.04, 0.05), "Shoes", "LowerLeg." + side, bevel=0.04),
        ]
    # One mesh: one draw per character. Joined in the order made, so the file is the same each run.
    bpy.ops.object.select_all(action="DESELECT")
    for o in made:
        o.select_set(True)
    bpy.context.view_layer.objects.active = made[0]
    bpy.ops.object.join()
    figure = bpy.context.active_object
    figure.name = "Figure"
    figure.data.name = "Figure"
    return figure


def build_armature():
    data = bpy.data.armatures.new("Skeleton")
    rig = bpy.data.objects.new("Skeleton", data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for name, head, tail, parent in BONES:
        b = data.edit_bones.new(name)
        b.head, b.tail = head, tail
        b.roll = 0
        if parent:
            b.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


# Clips are written as rotations about the armature's axes (x: right, y: back, z: up) and
# turned into each bone's own frame here, so the numbers below read as a figure moves:
# a positive pitch leans an upright bone forward and swings a hanging one back.
def local_rotation(rig, bone, axis, degrees):
    rest = rig.data.bones[bone].matrix_local.to_quaternion()
    world = Quaternion(axis, math.radians(degrees))
    return rest.inverted() @ world @ rest


def key_pose(rig, frame, pose):
    for name, (pitch, roll, lift) in pose.items():
        pb = rig.pose.bones[name]
        q = local_rotation(rig, name, (1, 0, 0), pitch)
        if roll:
            q = local_rotation(rig, name, (0, 1, 0), roll) @ q
        pb.rotation_mode = "QUATERNION"
        pb.rotation_quaternion = q
        pb.keyframe_insert("rotation_quaternion", frame=frame)
        if name == "Hips":
            rest = rig.data.bones[name].matrix_local.to_3x3()
            pb.location = rest.inverted() @ Vector((0, 0, lift))
            pb.keyframe_insert("location", frame=frame)


def pose(**bones):
    full = {name: (0.0, 0.0, 0.0) for name, *_ in BONES}
    for k, v in bones.items():
        full[k.replace("_", ".")] = v
    return full


def walk_pose(t, stride, carry):
    s = math.sin(t * 2 * math.pi)
    c = math.cos(t * 2 * math.pi)
    bob = abs(s) * 0.045
    legs = {}
    for side, sign in (("L", 1), ("R", -1)):
        swing = -stride * s * sign  # forward (negative pitch) while the other side goes back
        # The knee folds while the leg swings through from behind.
        knee = 38 * max(0.0, sign * c) + 6
        legs["UpperLeg_" + side] = (swing, 0, 0)
        legs["LowerLeg_" + side] = (knee, 0, 0)
    arms = {}
    for side, sign in (("L", 1), ("R", -1)):
        if carry:
            arms["UpperArm_" + side] = (-72 + 3 * c * sign, -sign * 8, 0)
            arms["LowerArm_" + side] = (-18, 0, 0)
        else:
            arms["UpperArm_" + side] = (stride * 0.8 * s * sign, sign * 5, 0)
            arms["LowerArm_" + side] = (-12 - 8 * max(0.0, -s * sign), 0, 0)
    return pose(Hips=(0, 0, bob - 0.015), Spine=(-3 if carry else 6, 3 * c, 0), Head=(-4 if not carry else 2, 0, 0),
                **legs, **arms)


def idle_pose(t, carry):
    b = math.sin(t * 2 * math.pi)
    arms = {}
    for side, sign in (("L", 1), ("R", -1)):
        if carry:
            arms["UpperArm_" + side] = (-72 + 2 * b, -sign * 8, 0)
            arms["LowerArm_" + side] = (-18, 0, 0)
        else:
            arms["UpperArm_" + side] = (2 * b, sign * 6, 0)
            arms["LowerArm_" + side] = (-8, 0, 0)
    return pose(Hips=(0, 0, -0.006 * (1 + b)), Spine=(1.5 * b - (3 if carry else 0), 0, 0), Head=(-1.5 * b, 2 * b, 0),
                UpperLeg_L=(-2, 0, 0), UpperLeg_R=(-2, 0, 0), LowerLeg_L=(3, 0, 0), LowerLeg_R=(3, 0, 0), **arms)


def cheer_pose(t):
    hop = max(0.0, math.sin(t * 2 * math.pi)) * 0.14
    crouch = max(0.0, -math.sin(t * 2 * math.pi))
    wave = math.sin(t * 4 * math.pi) * 12
    arms = {}
    for side, sign in (("L", 1), ("R", -1)):
        arms["UpperArm_" + side] = (-10, sign * (150 + wave), 0)
        arms["LowerArm_" + side] = (-20, 0, 0)
    return pose(Hips=(0, 0, hop - crouch * 0.06), Spine=(-6, 0, 0), Head=(-10, 0, 0),
                UpperLeg_L=(-30 * crouch, -4, 0), UpperLeg_R=(-30 * crouch, 4, 0),
                LowerLeg_L=(50 * crouch, 0, 0), LowerLeg_R=(50 * crouch, 0, 0), **arms)


CLIPS = [
    ("Idle", 48, 8, lambda t: idle_pose(t, False)),
    ("Walk", 24, 8, lambda t: walk_pose(t, 30, False)),
    ("CarryIdle", 48, 8, lambda t: idle_pose(t, True)),
    ("CarryWalk", 24, 8, lambda t: walk_pose(t, 22, True)),
    ("Cheer", 24, 8, cheer_pose),
]


def build_clips(rig):
    rig.animation_data_create()
    for name, frames, keys, make in CLIPS:
        action = bpy.data.actions.new(name)
        rig.animation_data.action = action
        for k in range(keys + 1):
            key_pose(rig, frames * k / keys, make(k / keys))
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 0, action)
        rig.animation_data.action = None
    for pb in rig.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)


def build():
    bpy.context.scene.render.fps = FPS
    figure = build_mesh()
    rig = build_armature()
    figure.parent = rig
    mod = figure.modifiers.new("Skeleton", "ARMATURE")
    mod.object = rig
    build_clips(rig)


def main():
    parts.reset()
    _slots.clear()
    build()
    parts.export("character", animations=True)


main()
