#!/usr/bin/env python3
"""Writes the squad shooter's arenas:  tools/make_shooter_arena.py

    tools/make_shooter_arena.py            writes the three arenas into assets/scenes/
    tools/make_shooter_arena.py tps        prints the TPS arena (tps_rewards, fps: the others)

An arena is a walled square of ground with low walls standing about as cover. The player's
soldier starts in the south-east corner (in the fps arena it is seen through its own eyes: the
main camera rides on its head and the gun grows in front of it); enemy soldiers hold posts all
over the arena, some of them with a few soldiers of their own from the start; free soldiers
wait here and there, and the match sends a new one every 3.5 s into the rectangle
x -123..-6, z -50..63, which the ground covers with room to spare. See docs/shooter-arenas.md.

Regenerate the arenas with this tool instead of editing the scenes by hand.
"""
import json
import math
import os
import sys

# ---------------------------------------------------------------- the arena's frame

# The match drops free soldiers anywhere in this rectangle (x, z), so it must be walkable.
SPAWN_X = (-123.0, -6.0)
SPAWN_Z = (-50.0, 63.0)
# The ground reaches this far past the spawn rectangle on every side before the boundary wall.
MARGIN = 9.0
X_MIN, X_MAX = SPAWN_X[0] - MARGIN, SPAWN_X[1] + MARGIN
Z_MIN, Z_MAX = SPAWN_Z[0] - MARGIN, SPAWN_Z[1] + MARGIN
# A road across the arena: navigation area 3. The enemies wander on areas 0 and 3 (mask 9).
ROAD_Z = (2.0, 12.0)
WALL_HEIGHT = 4.0
# How far the land seen beyond the boundary walls reaches.
OUTSIDE_REACH = 60.0
COVER_HEIGHT = 3.5
# Cover walls are thinner than an agent (radius 0.5 on each side), so their tops never become
# walkable islands for a soldier dropped onto one.
COVER_THICKNESS = 0.8

# Physics layers. Shots fly on "Ignore Raycast" so that no line-of-fire test stops at a shot in
# flight; the player soldier has a layer of its own, the only one the enemies' sight searches;
# every other soldier (enemies and the soldiers of either squad) shares one; cover and boundary
# walls block sight.
LAYER_SHOTS = 2
LAYER_PLAYER = 8
LAYER_OBSTACLES = 9
LAYER_SOLDIERS = 10
TARGET_MASK = 1 << LAYER_PLAYER
OBSTACLE_MASK = 1 << LAYER_OBSTACLES

# Soldier bodies: pivot at the feet, a capsule tall enough for the player's shots, which leave
# one unit above the muzzle.
BODY = {"radius": 0.35, "height": 2.6, "center": [0, 1.3, 0]}
MODEL_Y = 1.2          # the model capsule's centre above the feet
# The muzzle stands in front of the model, beyond the ring of the soldier's own recruits (one
# unit from its centre), so that they never stand in its line of fire.
MUZZLE = [0, 0, 1.45]
PLAYER_SENSING = 8.0  # the player's trigger volume: engages, recruits and collects
ENEMY_REACH = 5.0      # an enemy recruits a free soldier that comes this close
DETECTION = 2.0        # an enemy's detection zone
PATROL_RADIUS = 25     # how far a patrolling enemy's next wander destination may lie
SQUAD_REACH = 4.0      # a recruit's volume that notices hostile soldiers nearby

# Enemies fire from as far as the player soldier does (13): a soldier that stands still is
# outgunned by any enemy squad that finds it.
ENEMY_SHOOT_RANGE = 13

CAMERA = {"startingDistance": 45.6, "camXAngle": 46, "targetHeight": 2}

COLOURS = dict(
    ground=[0.47, 0.6, 0.38], outside=[0.42, 0.54, 0.34], road=[0.62, 0.56, 0.45], wall=[0.5, 0.5, 0.56], cover=[0.66, 0.6, 0.5],
    player=[0.2, 0.45, 1.0], enemy=[0.9, 0.22, 0.16], free=[0.6, 0.62, 0.58], straps=[0.95, 0.95, 0.95],
    gun=[0.15, 0.15, 0.18], cone=[1.0, 0.85, 0.3, 0.28], aim=[1, 1, 1, 0.85], bound=[1, 1, 1, 0.5],
    bar=[0.25, 0.9, 0.3, 1], enemy_bar=[1, 0.3, 0.25, 1], bar_back=[0, 0, 0, 0.55],
    sight=[1, 0.25, 0.15, 0.95], shadow=[0.1, 0.12, 0.1, 0.6])

ARENAS = {
    "tps": dict(
        mode=2, first_person=False,
        player=[-30, -32],
        # (x, z, soldiers of its own from the start, facing). An enemy with soldiers of its own
        # guards its post; the others patrol the whole arena.
        enemies=[(-40, -4, 0, 200), (-76, -20, 0, 120), (-62, -44, 2, 90), (-10, 2, 0, 180),
                 (-56, 8, 2, 150), (-22, 24, 1, 180)],
        free=[(-18, -30), (-30, -46), (-40, -38), (-14, -16), (-44, -50), (-22, -20), (-12, -44),
              (-36, -24), (-8, -32), (-80, -52), (-88, 30), (-56, 58), (-118, 30), (-110, -20)],
        cover=[(-44, -20, 10, 0), (-24, -6, 0, 8), (-80, -14, 0, 12), (-58, 14, 0, 10), (-88, 40, 10, 0),
               (-46, 34, 0, 8), (-112, -22, 0, 10), (-20, 54, 12, 0), (-70, 50, 0, 8), (-100, 62, 8, 0)]),
    "tps_rewards": dict(
        mode=3, first_person=False,
        player=[-26, -30],
        enemies=[(-36, 16, 0, 210), (-56, -6, 0, 120), (-76, -38, 2, 80), (-108, -30, 0, 60),
                 (-92, 18, 2, 135), (-54, 44, 1, 225), (-104, 56, 2, 160)],
        free=[(-14, -28), (-26, -48), (-38, -40), (-12, -12), (-46, -52), (-20, -18), (-10, -44),
              (-8, 2), (-22, 30), (-84, -52), (-120, 0), (-70, 60), (-40, 62), (-118, -48)],
        cover=[(-46, -24, 12, 0), (-22, -4, 0, 8), (-84, -10, 0, 10), (-62, 10, 0, 10), (-80, 42, 12, 0),
               (-36, 36, 0, 8), (-116, 20, 0, 10), (-18, 50, 10, 0), (-64, 58, 0, 8), (-100, -46, 8, 0)]),
    # First person: time runs from the first frame (the enemies wander before the start button),
    # every fallen enemy drops a pickable that grows the gun, and free soldiers join only while
    # they stay inside the soldier's volume.
    "fps": dict(
        mode=1, first_person=True,
        player=[-24, -36],
        enemies=[(-30, -6, 0, 200), (-62, -30, 0, 100), (-70, 4, 2, 150), (-96, -36, 0, 60),
                 (-44, 30, 1, 210), (-90, 40, 0, 135)],
        free=[(-12, -30), (-20, -48), (-34, -42), (-10, -14), (-44, -52), (-16, -22), (-8, -44),
              (-38, -20), (-6, 4), (-84, -52), (-118, 8), (-66, 60), (-30, 58), (-116, -46)],
        cover=[(-42, -26, 12, 0), (-20, -2, 0, 8), (-80, -12, 0, 10), (-56, 18, 0, 10), (-78, 48, 12, 0),
               (-32, 42, 0, 8), (-112, 24, 0, 10), (-14, 52, 10, 0), (-58, 60, 0, 8), (-104, -50, 8, 0)]),
}


# ---------------------------------------------------------------- object helpers

def material(name, colour, emission=None):
    m = {"name": name, "color": colour}
    if emission is not None:
        m["colors"] = {"_EmissionColor": emission}
    return m


def looks(name, colour, primitive="Cube"):
    return {"MeshFilter": {"primitive": primitive}, "MeshRenderer": {"materials": [material(name, colour)]}}


def box(name, position, size, colour, layer=0):
    obj = {"name": name, "position": position, "scale": size,
           "components": dict(looks(name, colour), BoxCollider={})}
    if layer:
        obj["layer"] = layer
    return obj


def point(name, position):
    return {"name": name, "position": position}


def soldier_animator():
    """The shooter's animation parameters; layer 1 carries the celebrations."""
    params = [{"name": "Speed", "type": "float"}, {"name": "IsAiming", "type": "bool"},
              {"name": "IsDead", "type": "trigger"}, {"name": "Allied", "type": "trigger"},
              {"name": "Celebration", "type": "int"}]
    return {"parameters": params, "layerCount": 2}


def model(colour_name, colour, extra_children=(), outline=None):
    """The visible soldier: a capsule with the side's colour first and white straps second
    (a shot takes the first material whose name lacks "white")."""
    comps = {"SkinnedMeshRenderer": {"mesh": "Capsule", "materials": [
        material(colour_name, colour), material("White Straps", COLOURS["straps"])]}}
    if outline:
        comps["Outline"] = {"OutlineColor": outline, "OutlineWidth": 2}
    return {"name": "Model", "position": [0, MODEL_Y, 0], "scale": [1, 1.15, 1], "components": comps,
            "children": list(extra_children)}


def model_seen_up_close(colour_name, colour, extra_children=(), outline=None):
    """The same soldier for the first-person arena, where FPSCamManager hides whatever stands
    within 10 units in front of the eyes by moving the first renderer under it to layer 1: the
    body sits on a child of the model, after a blob shadow at its feet, so that an enemy being
    fought loses only its shadow from view, not its body (the model stays the first child, and
    the enemy finds its body's renderer among its children)."""
    body = model(colour_name, colour, outline=outline)
    body.update(name="Body", position=[0, 0, 0], scale=[1, 1, 1])
    shadow = {"name": "Shadow", "position": [0, 0.02 - MODEL_Y / 1.15, 0], "scale": [0.9, 0.005, 0.9],
              "components": looks("Shadow", COLOURS["shadow"], "Cylinder")}
    return {"name": "Model", "position": [0, MODEL_Y, 0], "scale": [1, 1.15, 1],
            "children": [shadow, body, *extra_children]}


def health_bar(owner, height, colour, tweener=False):
    """A bar above the soldier: the holder turns to the camera, the fill follows it."""
    fill = {"Image": {"filled": True, "fillAmount": 1, "color": colour, "size": [110, 14],
                      "follow": owner + "/HealthBarHolder"}}
    if tweener:
        fill["TweenAnimation"] = {"animationType": "PunchScale", "endValue": [0.25, 0.25, 0.25],
                                  "duration": 0.2, "autoPlay": False}
    return {"name": "HealthBarHolder", "position": [0, height, 0], "children": [
        {"name": "Back", "components": {"Image": {"color": COLOURS["bar_back"], "size": [118, 20],
                                                  "follow": owner + "/HealthBarHolder"}}},
        {"name": "HealthBar", "components": fill}]}



# ---------------------------------------------------------------- templates

def effect(name, colour, size=0.5, duration=0.8, rate=80):
    """A short particle burst; it plays once as it is spawned."""
    return {"name": name, "components": {"ParticleSystem": {
        "playOnAwake": True, "loop": False, "duration": duration, "startColor": colour,
        "startSize": size, "rate": rate}}}


def shot(trail_time, trail_width):
    return {
        "name": "Bullet", "layer": LAYER_SHOTS, "scale": [0.3, 0.3, 0.3],
        "components": {
            "MeshFilter": {"primitive": "Sphere"},
            "MeshRenderer": {"materials": [material("Shot", [1, 1, 0.7])]},
            "TrailRenderer": {"time": trail_time, "startWidth": trail_width, "endWidth": 0,
                              "minVertexDistance": 0.2, "materials": [material("Shot Trail", [1, 1, 0.7])]},
            "Rigidbody": {"mass": 0.2, "useGravity": False, "collisionDetectionMode": "Continuous"},
            "SphereCollider": {"radius": 0.5},
            "BulletBehavior": {},
        }}


# The free soldier the match spawns and the arenas place: it stands and looks around until a
# leader recruits it; its second volume (off until then) notices hostile soldiers near its squad.
# It comes untagged and takes the tag "Allie" itself one second after it starts, so nobody can
# recruit it during that first second (a recruit of that second would carry "Allie" again
# afterwards, and shots end on "Allie" without a hit).
FREE_SOLDIER = {
    "name": "FreeSoldier", "layer": LAYER_SOLDIERS,
    "components": {
        "CapsuleCollider": dict(BODY),
        "SphereCollider": {"enabled": False, "isTrigger": True, "radius": SQUAD_REACH, "center": [0, 1, 0]},
        "Rigidbody": {"isKinematic": True, "useGravity": False},
        "NavMeshAgent": {"speed": 30, "acceleration": 120, "angularSpeed": 720, "areaMask": 9},
        "Animator": soldier_animator(),
        "TweenAnimation": {"animationType": "LocalRotate", "endValue": [0, 360, 0], "isRelative": True,
                           "duration": 4, "ease": "Linear", "loops": -1, "loopType": "Incremental"},
        "TrailRenderer": {"time": 0.3, "startWidth": 0.45, "endWidth": 0, "minVertexDistance": 0.2,
                          "materials": [material("Trail", [1, 1, 1])]},
        "AllieSoldier": {"FirePos": "FreeSoldier/Model/FirePos"},
    },
    "children": [model("Free Grey", COLOURS["free"], [point("FirePos", MUZZLE)])]}

TEMPLATES = {
    # The shot: a small fast sphere that ignores gravity and sweeps so it never skips a soldier.
    "Bullet": shot(trail_time=0.12, trail_width=0.22),
    # The first-person arena's shot: a thinner, shorter trail, since the soldier's own shots
    # leave right under its eyes (its held fire button sends one a frame).
    "FpsBullet": shot(trail_time=0.06, trail_width=0.07),
    "FreeSoldier": FREE_SOLDIER,
    # A reward: it pulses in its own colour and can be touched 2 s after it appears.
    "Pickable": {
        "name": "Pickable", "tag": "Pickable", "scale": [0.9, 0.9, 0.9],
        "components": {
            "MeshFilter": {"primitive": "Cube"},
            "MeshRenderer": {"materials": [material("Gem", [0.25, 0.95, 1, 1], emission=[0, 0, 0, 1])]},
            # Tall, so it reaches down to a soldier from the height it is dropped at.
            "BoxCollider": {"enabled": False, "isTrigger": True, "size": [2, 7, 2]},
            "Rigidbody": {"isKinematic": True, "useGravity": False},
            "PickableEffect": {},
            "Pickable": {"PickEffect": "shooter/effects/PickSpark", "UsedEffect": "shooter/effects/PickableUsed"},
        }},
    "effects/EnemyDeath": effect("EnemyDeath", [1, 0.35, 0.1, 1], 0.8, 1.0, 120),
    "effects/AllieMade": effect("AllieMade", [0.7, 0.9, 1, 1], 0.5),
    "effects/AllieDeath": effect("AllieDeath", [0.5, 0.5, 0.5, 1], 0.5),
    "effects/HealthGain": dict(effect("HealthGain", [0.3, 1, 0.4, 1], 0.35, 0.6), position=[0, 1.5, 0]),
    "effects/PickableUsed": dict(effect("PickableUsed", [0.25, 0.95, 1, 1], 0.4, 0.6), position=[0, 1.5, 0]),
    "effects/PickSpark": effect("PickSpark", [1, 1, 0.6, 1], 0.3, 0.5),
    "effects/WinBurstGold": effect("WinBurstGold", [1, 0.85, 0.2, 1], 0.6, 1.0, 150),
    "effects/WinBurstBlue": effect("WinBurstBlue", [0.3, 0.6, 1, 1], 0.6, 1.0, 150),
    "effects/WinBurstPink": effect("WinBurstPink", [1, 0.45, 0.75, 1], 0.6, 1.0, 150),
}


# ---------------------------------------------------------------- the arena

def ground():
    """Ground tiles (top at y = 0) and the boundary walls; all baked into the navigation mesh."""
    width, cx = X_MAX - X_MIN + 2, (X_MIN + X_MAX) / 2

    def tile(name, z0, z1, area, colour):
        t = box(name, [cx, -0.5, (z0 + z1) / 2], [width, 1, z1 - z0], colour)
        t["components"]["NavigationStatic"] = {"area": area}
        return t

    tiles = [tile("South", Z_MIN - 1, ROAD_Z[0], 0, COLOURS["ground"]),
             tile("Road", ROAD_Z[0], ROAD_Z[1], 3, COLOURS["road"]),
             tile("North", ROAD_Z[1], Z_MAX + 1, 0, COLOURS["ground"])]
    depth, cz = Z_MAX - Z_MIN + 2, (Z_MIN + Z_MAX) / 2
    h = WALL_HEIGHT
    walls = [box("WallWest", [X_MIN - 0.5, h / 2, cz], [1, h, depth], COLOURS["wall"], LAYER_OBSTACLES),
             box("WallEast", [X_MAX + 0.5, h / 2, cz], [1, h, depth], COLOURS["wall"], LAYER_OBSTACLES),
             box("WallSouth", [cx, h / 2, Z_MIN - 0.5], [width, h, 1], COLOURS["wall"], LAYER_OBSTACLES),
             box("WallNorth", [cx, h / 2, Z_MAX + 0.5], [width, h, 1], COLOURS["wall"], LAYER_OBSTACLES)]
    # Land beyond the walls, only to be seen: the victory camera's flight may circle out past a
    # boundary wall, and from there the edge of the world must not show. It has no collider and
    # stays out of the navigation mesh, a little below the ground so the two never flicker.
    outside = {"name": "Outside", "position": [cx, -0.52, cz],
               "scale": [width + 2 * OUTSIDE_REACH, 1, depth + 2 * OUTSIDE_REACH],
               "components": looks("Outside", COLOURS["outside"])}
    return [{"name": "Ground", "children": tiles},
            {"name": "Boundary", "components": {"NavigationStatic": {}}, "children": walls},
            outside]


def cover(walls):
    """Low walls that hide soldiers from the enemies' sight and stop shots. Each is (x, z,
    length along x, length along z): one of the two lengths is 0 and becomes the thickness."""
    out = []
    for i, (x, z, lx, lz) in enumerate(walls):
        assert (lx == 0) != (lz == 0), "a cover wall runs along x or along z"
        size = [lx or COVER_THICKNESS, COVER_HEIGHT, lz or COVER_THICKNESS]
        out.append(box("Cover%d" % (i + 1), [x, COVER_HEIGHT / 2, z], size, COLOURS["cover"], LAYER_OBSTACLES))
    return {"name": "Cover", "components": {"NavigationStatic": {}}, "children": out}


def free_soldier(name, x, z):
    """A free soldier placed in the arena: the match's own free-soldier template, written out."""
    obj = json.loads(json.dumps(FREE_SOLDIER).replace('"FreeSoldier/', '"Soldiers/%s/' % name))
    obj["name"] = name
    obj["position"] = [x, 0, z]
    return obj


def enemy(index, x, z, facing, guard, first_person=False):
    """An enemy soldier. A guard does not wander (its wander radius is 0): it holds its post, so
    that the soldiers placed beside it are still within reach one second later, when they first
    let themselves be recruited; a patrol wanders the arena and finds a player who stands still."""
    name = "Enemy%d" % index
    path = "Enemies/" + name
    return {
        "name": name, "tag": "NPC", "layer": LAYER_SOLDIERS, "position": [x, 0, z], "rotation": [0, facing, 0],
        "components": {
            "CapsuleCollider": dict(BODY),
            "SphereCollider": {"isTrigger": True, "radius": ENEMY_REACH, "center": [0, 1, 0]},
            "NavMeshAgent": {"speed": 15, "acceleration": 40, "angularSpeed": 360, "stoppingDistance": 2.5, "areaMask": 9},
            "Animator": soldier_animator(),
            "Enemy": {"FirePoint": path + "/Model/FirePoint", "wanderRadius": 0 if guard else PATROL_RADIUS, "wanderTimer": 3,
                      "HealthBar": path + "/HealthBarHolder/HealthBar"},
            "FieldOfView": {"viewRadius": 12, "viewAngle": 110, "targetMask": TARGET_MASK,
                            "obstacleMask": OBSTACLE_MASK, "meshResolution": 0.5,
                            "edgeResolveIterations": 4, "edgeDstThreshold": 0.5, "maskCutawayDst": 0.1,
                            "viewMeshFilter": path + "/ViewVisualisation"},
        },
        "children": [
            (model_seen_up_close if first_person else model)(
                "Enemy Red", COLOURS["enemy"], [point("FirePoint", MUZZLE)], outline=[0.3, 0, 0, 1]),
            health_bar(path, 3.3, COLOURS["enemy_bar"]),
            {"name": "DetectionZone", "tag": "Detection",
             "components": {"SphereCollider": {"isTrigger": True, "radius": DETECTION, "center": [0, 1, 0]},
                            "DetectionZone": {}}},
            {"name": "ViewVisualisation", "position": [0, 0.12, 0],
             "components": {"MeshFilter": {}, "MeshRenderer": {"materials": [material("View Cone", COLOURS["cone"])]}}},
        ]}


def squad_of(index, x, z, count):
    """Free soldiers standing close enough to enemy `index` (a guard) that it recruits them one
    second into play, as soon as they let themselves be recruited."""
    out = []
    for k in range(count):
        a = math.radians(90 * k + 45)
        out.append(free_soldier("Enemy%dRecruit%d" % (index, k + 1), round(x + 1.3 * math.cos(a), 3),
                                round(z + 1.3 * math.sin(a), 3)))
    return out


def player_body():
    """What both player soldiers stand, sense and walk with."""
    return {
        "CharacterController": {"radius": 0.4, "height": 2.4, "center": [0, 1.2, 0]},
        # The sensing volume: enemies and foreign soldiers inside are engaged, free soldiers
        # recruited, pickables collected.
        "SphereCollider": {"isTrigger": True, "radius": PLAYER_SENSING, "center": [0, 1, 0]},
        "Rigidbody": {"isKinematic": True, "useGravity": False},
        "CharacterMovements": {"joystick": "Canvas/Joystick", "AllowMove": True, "WalkSpeed": 9},
    }


def player(x, z):
    p = "Player"
    arc = 13.0  # the boundary arc in front of the soldier shows the shooting range
    side = arc * math.sqrt(0.5)
    return {
        "name": p, "tag": "Player", "layer": LAYER_PLAYER, "position": [x, 0, z],
        "components": {
            **player_body(),
            "Player": {"FirePos": p + "/Model/FirePos", "HealthBar": p + "/HealthBarHolder/HealthBar",
                       "AimLine": p + "/AimLine", "HealthTweener": p + "/HealthBarHolder/HealthBar",
                       "GunPosition": p + "/Model/Gun", "BoundLineRendered": p + "/RangeArc",
                       "BoundLimitIndicator": p + "/RangeArc"},
        },
        "children": [
            # The model comes first: the soldier turns it towards its target.
            model("Player Blue", COLOURS["player"], [
                point("FirePos", [0, -0.4, MUZZLE[2]]),
                # The gun grows with pickables: 0.45 -> 0.55 -> 0.65, then no more.
                {"name": "Gun", "position": [0.35, -0.2, 0.55], "scale": [0.45, 0.45, 0.45], "children": [
                    {"name": "Barrel", "scale": [0.35, 0.35, 1.6], "components": looks("Gun", COLOURS["gun"])}]},
            ], outline=[0.05, 0.1, 0.4, 1]),
            health_bar(p, 3.4, COLOURS["bar"], tweener=True),
            {"name": "AimLine", "components": {"LineRenderer": {
                "positions": [[x, 0.8, z], [x, 0.8, z + 15.5]], "startColor": COLOURS["aim"],
                "endColor": [1, 1, 1, 0.25], "startWidth": 0.12, "endWidth": 0.06,
                "materials": [material("Aim Line", [1, 1, 1])]}}},
            {"name": "RangeArc", "position": [0, 0.1, 0],
             "components": {"LineRenderer": {"startColor": COLOURS["bound"], "endColor": COLOURS["bound"],
                                             "startWidth": 0.15, "endWidth": 0.15,
                                             "materials": [material("Range Arc", [1, 1, 1])]},
                            "BoundLimits": {"Point1": p + "/RangeArc/Left", "Point2": p + "/RangeArc/Ahead",
                                            "Point3": p + "/RangeArc/Right", "vertexCount": 12}},
             "children": [point("Left", [-side, 0, side]), point("Ahead", [0, 0, 2 * arc - side]),
                          point("Right", [side, 0, side])]},
        ]}


# The first-person soldier's eyes and gun. The camera stands just in front of the model's face
# and looks level, so that the ray of its FPSCamManager (10 units straight ahead) never meets
# the ground and hides only what really stands in front of the eyes. Each gun growth pulls it
# 0.4 back and 0.2 up.
EYE = [0, 2.0, 0.75]
HIDDEN_FROM_VIEW = 1  # the layer the first-person camera leaves out (cullingMask -3)
# Local to the camera: lower right of the view, far enough ahead for the near clip plane.
GUN = {"position": [0.4, -0.4, 1.55], "scale": [0.35, 0.35, 0.35]}
# The soldier's recruits gather on its own position and walk through the view when it turns:
# the camera draws nothing nearer than this (the gun stays beyond it at every size).
NEAR_CLIP = 1.0
# The muzzle: chest high (shots meet an enemy's body, cover walls stop them), ahead of the
# recruits; each growth moves it half a unit forward and a 7.5th of a unit up.
FPS_MUZZLE = [0, 1.6, MUZZLE[2]]


def fps_player(x, z):
    """The first-person soldier: the model stays (its animator plays the walk and the
    celebrations, its body takes the shots), the main camera rides on its head with the gun in
    front of it, and the sight line runs from the muzzle straight ahead. Its health bar is a HUD
    bar at the top of the screen, since the soldier never sees itself."""
    p = "Player"
    cam = p + "/Main Camera"
    bar = "Canvas/PlayerHealth/HealthBar"
    gun = dict(GUN, name="Gun", children=[
        {"name": "Body", "position": [0, -0.1, -0.25], "scale": [0.26, 0.32, 0.8],
         "components": looks("Gun Body", COLOURS["gun"])},
        {"name": "Grip", "position": [0, -0.4, -0.45], "rotation": [-15, 0, 0], "scale": [0.2, 0.4, 0.2],
         "components": looks("Gun Grip", COLOURS["gun"])},
        {"name": "Barrel", "position": [0, 0.02, 0.5], "scale": [0.12, 0.12, 1.2],
         "components": looks("Gun Barrel", [0.3, 0.3, 0.34])}])
    return {
        "name": p, "tag": "Player", "layer": LAYER_PLAYER, "position": [x, 0, z],
        "components": {
            **player_body(),
            "FPSPlayer": {"FirePos": p + "/FirePos", "HealthBar": bar, "AimLine": p + "/AimLine",
                          "TargetLine": p + "/TargetLine", "HealthTweener": bar,
                          "ModelMaterials": [material("Player Blue", COLOURS["player"]),
                                             material("White Straps", COLOURS["straps"])],
                          "GunPosition": cam + "/Gun"},
        },
        "children": [
            # The model comes first: its animator is the soldier's. It stands on layer 1, which
            # the soldier's own eyes do not draw (the body would fill the view).
            dict(model("Player Blue", COLOURS["player"]), layer=HIDDEN_FROM_VIEW),
            {"name": "Main Camera", "tag": "MainCamera", "position": EYE,
             "components": {"Camera": {"backgroundColor": [0.55, 0.72, 0.9, 1], "farClipPlane": 600,
                                       "nearClipPlane": NEAR_CLIP, "fieldOfView": 65,
                                       # Layer 1 is where FPSCamManager puts what blocks the view.
                                       "cullingMask": ~(1 << HIDDEN_FROM_VIEW)},
                            "FPSCamManager": {}},
             "children": [gun]},
            point("FirePos", FPS_MUZZLE),
            {"name": "AimLine", "components": {"LineRenderer": {
                "positions": [[0, 0, 0], [0, 0, 0]], "startColor": COLOURS["aim"],
                "endColor": [1, 1, 1, 0.25], "startWidth": 0.12, "endWidth": 0.06,
                "materials": [material("Aim Line", [1, 1, 1])]}}},
            {"name": "TargetLine", "components": {"LineRenderer": {
                "positions": [[x, FPS_MUZZLE[1], z + FPS_MUZZLE[2]], [x, FPS_MUZZLE[1], z + FPS_MUZZLE[2] + 3]],
                "startColor": COLOURS["sight"], "endColor": [1, 0.2, 0.1, 0.35],
                "startWidth": 0.05, "endWidth": 0.03,
                "materials": [material("Sight Line", [1, 1, 1])]}}},
        ]}


def ui(first_person):
    def element(anchor, size, position=(0, 0)):
        return {"anchor": anchor, "position": list(position), "size": list(size)}

    def button(name, label, op, anchor, size, extra=()):
        b = dict(element(anchor, size), label=label,
                 onClick=[{"target": "GameManager", "component": "GameManager", "operation": op}] + list(extra))
        return {"name": name, "components": {"Button": b}}

    def text(name, anchor, t, size=(300, 70), font=40, colour=(1, 1, 1, 1)):
        return {"name": name, "components": {"Text": dict(element(anchor, size), text=t, fontSize=font,
                                                          color=list(colour), alignment="center")}}

    def panel(name, title, colour):
        return {"name": name, "active": False,
                "components": {"Image": dict(element([0.5, 0.5], [1080, 1920]), color=colour)},
                "children": [text("Title", [0.5, 0.62], title, (900, 160), 96),
                             button("RestartButton", "Restart", "Restart", [0.5, 0.42], [460, 150]),
                             button("OtherModeButton", "Other mode", "OtherMode", [0.5, 0.32], [460, 150])]}

    start = button("StartButton", "Start", "StartAction", [0.5, 0.3], [460, 160],
                   [{"target": "Canvas/StartButton", "component": "ActiveToggle", "operation": "Hide"}])
    start["components"]["ActiveToggle"] = {}
    # The camera tuning panel frames the orbit camera; the first-person arena carries it too (its
    # readout keeps the scene's text there, and its buttons change only the tuning values).
    tuning = {"name": "CameraPanel", "children": [
        text("CamsOffset", [0.5, 0.975], "", (1000, 50), 28),
        *[button(op, label, op, [0.08 + 0.168 * i, 0.935], [150, 70])
          for i, (op, label) in enumerate([("DecDistance", "Dist -"), ("IncDistance", "Dist +"),
                                           ("DecXAngle", "Angle -"), ("IncXAngle", "Angle +"),
                                           ("DecHeight", "Height -"), ("IncHeight", "Height +")])]]}
    hud = []
    if first_person:
        fill = {"Image": dict(element([0.5, 0.885], [520, 34]), filled=True, fillAmount=1, color=COLOURS["bar"]),
                "TweenAnimation": {"animationType": "PunchScale", "endValue": [0.25, 0.25, 0.25],
                                   "duration": 0.2, "autoPlay": False}}
        hud = [{"name": "PlayerHealth", "children": [
            {"name": "Back", "components": {"Image": dict(element([0.5, 0.885], [532, 46]), color=COLOURS["bar_back"])}},
            {"name": "HealthBar", "components": fill}]}]
    return {"name": "Canvas", "components": {"Canvas": {}}, "children": [
        *hud,
        {"name": "Joystick", "components": {"Joystick": dict(element([0.5, 0.15], [400, 400]), deadZone=0.05)}},
        tuning,
        start,
        panel("GameOverPanel", "Victory!", [0.15, 0.45, 0.8, 0.75]),
        panel("GameEndPanel", "Defeated", [0.6, 0.12, 0.12, 0.75]),
    ]}


def scene(name):
    a = ARENAS[name]
    enemies, squads = [], []
    for i, (x, z, allies, facing) in enumerate(a["enemies"]):
        enemies.append(enemy(i + 1, x, z, facing, guard=allies > 0, first_person=a["first_person"]))
        squads += squad_of(i + 1, x, z, allies)
    free = [free_soldier("FreeSoldier%d" % (i + 1), x, z) for i, (x, z) in enumerate(a["free"])]
    effects = "shooter/effects/"
    constants = {
        "EnemyShootRange": ENEMY_SHOOT_RANGE,
        "Bullet": "shooter/FpsBullet" if a["first_person"] else "shooter/Bullet",
        "EnemyDeathEffect": effects + "EnemyDeath",
        "AllieTemplate": "shooter/FreeSoldier", "AllieMadeEffect": effects + "AllieMade",
        "AllieDeathEffect": effects + "AllieDeath", "HealthEffectOnAllieMade": effects + "HealthGain",
        "PickableEffect": effects + "PickableUsed", "PickableTemplates": ["shooter/Pickable"],
        "RepeatingWinEffect": [effects + "WinBurstGold", effects + "WinBurstBlue", effects + "WinBurstPink"]}
    px, pz = a["player"]
    objs = [
        {"name": "Directional Light", "rotation": [55, -35, 0],
         "components": {"Light": {"color": [1, 0.97, 0.9], "intensity": 1}}},
        {"name": "Navigation", "components": {"NavMeshBuildSettings": {"cellSize": 0.3, "cellHeight": 0.2}}},
        {"name": "GameManager", "components": {"GameManager": {
            "CamsOffset": "Canvas/CameraPanel/CamsOffset", "GameMode": a["mode"],
            "GameOverPanel": "Canvas/GameOverPanel", "GameEndPanel": "Canvas/GameEndPanel"}}},
        {"name": "AppConstants", "components": {"AppConstants": constants}},
        {"name": "HapticsNSoundManager", "components": {"HapticsNSoundManager": {}}},
        fps_player(px, pz) if a["first_person"] else player(px, pz),
        {"name": "Enemies", "children": enemies},
        {"name": "Soldiers", "children": squads + free},
        *ground(),
        cover(a["cover"]),
        ui(a["first_person"]),
    ]
    if not a["first_person"]:
        # The orbit camera follows the third-person soldier (the first-person one carries its own).
        objs.insert(-1, {"name": "Main Camera", "tag": "MainCamera", "position": [px, 40, pz - 40],
                         "rotation": [46, 0, 0],
                         "components": {"Camera": {"backgroundColor": [0.55, 0.72, 0.9, 1], "farClipPlane": 600},
                                        "ARPGCameraController": dict(CAMERA, target="Player")}})
    for x, z, _, _ in a["enemies"]:
        assert SPAWN_X[0] <= x <= SPAWN_X[1] and SPAWN_Z[0] <= z <= SPAWN_Z[1]
    return {"objects": objs}


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
FILES = {"tps": "shooter_tps.json", "tps_rewards": "shooter_tps_rewards.json", "fps": "shooter_fps.json"}


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(json.dumps(doc, indent=1) + "\n")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        print(json.dumps(scene(sys.argv[1]), indent=1))
    else:
        for key, file in FILES.items():
            write(os.path.join(ASSETS, "scenes", file), scene(key))
        for name, obj in TEMPLATES.items():
            write(os.path.join(ASSETS, "templates", "shooter", name + ".json"), {"template": obj})
