#!/usr/bin/env python3
"""Writes the window test's shooter scene (scenes/look.json) and its shot (templates/Shot.json).

Seen from straight above through an orthographic camera: two enemy soldiers facing each other
fire along the line between them, a wall stands in the left one's sight cone, the player soldier
engages the left one but never fires (its shooting range is 0), so its aim line shows on its
own; a pickable pulses and a spray of sparks plays. The right soldier's health bar is scaled
half as wide again. Empty labels that follow the points under
"Spots" tell the test where the camera shows them. Run it from anywhere: python3 make_scene.py
"""
import json, math, os
OUT = os.path.dirname(os.path.abspath(__file__))
os.makedirs(OUT + "/scenes", exist_ok=True); os.makedirs(OUT + "/templates", exist_ok=True)
SEEN, PLAYER_LAYER, OBSTACLES = 8, 11, 9
C = dict(ground=[0.5, 0.5, 0.5], left=[0.9, 0.22, 0.16], right=[0.62, 0.25, 0.85], player=[0.2, 0.45, 1.0],
         cone=[1.0, 0.85, 0.3, 0.28], bar=[0.25, 0.9, 0.3, 1], enemy_bar=[1, 0.3, 0.25, 1],
         gem=[0.1, 0.38, 0.4, 1], spark=[1, 0.2, 0.9, 1], wall=[0.35, 0.35, 0.4])
def mat(name, colour, emission=None):
    m = {"name": name, "color": colour}
    if emission is not None: m["colors"] = {"_EmissionColor": emission}
    return m
def looks(name, colour, prim="Cube"):
    return {"MeshFilter": {"primitive": prim}, "MeshRenderer": {"materials": [mat(name, colour)]}}
def animator():
    return {"parameters": [{"name": "Speed", "type": "float"}, {"name": "IsAiming", "type": "bool"},
                           {"name": "IsDead", "type": "trigger"}, {"name": "Allied", "type": "trigger"},
                           {"name": "Celebration", "type": "int"}], "layerCount": 2}
def model(name, colour, children):
    return {"name": "Model", "position": [0, 1.2, 0], "components": {"SkinnedMeshRenderer": {
        "mesh": "Capsule", "materials": [mat(name, colour), mat("White Straps", [0.95, 0.95, 0.95])]}},
        "children": children}
def bar(owner, colour, scale=(1, 1, 1)):
    return {"name": "HealthBarHolder", "position": [0, 3, 0], "children": [
        {"name": "HealthBar", "scale": list(scale), "components": {"Image": {"filled": True, "fillAmount": 1, "color": colour,
                                                        "size": [110, 14], "follow": owner + "/HealthBarHolder"},
                                              "TweenAnimation": {"animationType": "PunchScale", "endValue": [0.25, 0.25, 0.25],
                                                                 "duration": 0.2, "autoPlay": False}}}]}
def spot(name, at):  # an empty label that tells the test where the camera shows a point
    return {"name": name, "components": {"Text": {"text": "", "size": [4, 4], "follow": "Spots/" + name}}}
def enemy(name, x, yaw, colour, bar_scale=(1, 1, 1)):
    return {"name": name, "tag": "NPC", "layer": SEEN, "position": [x, 0, 0], "rotation": [0, yaw, 0],
            "components": {
                "CapsuleCollider": {"radius": 0.45, "height": 2.6, "center": [0, 1.3, 0]},
                "Rigidbody": {"isKinematic": True, "useGravity": False},
                # Standing at its post: the agent is off, so neither wandering nor chasing moves it.
                "NavMeshAgent": {"enabled": False},
                "Animator": animator(),
                "Enemy": {"FirePoint": name + "/Model/FirePoint", "wanderRadius": 0, "wanderTimer": 1000,
                          "HealthBar": name + "/HealthBarHolder/HealthBar", "invincible": True},
                "FieldOfView": {"viewRadius": 12, "viewAngle": 100, "targetMask": 1 << SEEN,
                                "obstacleMask": 1 << OBSTACLES, "meshResolution": 1,
                                "edgeResolveIterations": 6, "edgeDstThreshold": 0.5,
                                "viewMeshFilter": name + "/ViewVisualisation"}},
            "children": [model(name + " Colour", colour, [{"name": "FirePoint", "position": [0, 0, 0.8]}]),
                         bar(name, C["enemy_bar"], bar_scale),
                         {"name": "ViewVisualisation", "position": [0, 0.12, 0],
                          "components": {"MeshFilter": {}, "MeshRenderer": {"materials": [mat("View Cone", C["cone"])]}}}]}
# Where the test looks: the wall at (-2, 2.5) stands in the left soldier's cone; a point behind it
# (seen from the left soldier) gets no cone, its mirror image below the soldiers' line does.
d = 9.0
ray = (3 / math.hypot(3, 2.5), 2.5 / math.hypot(3, 2.5))
spots = {"ConeOpen": [-5 + d * ray[0], 0, -d * ray[1]], "ConeShadow": [-5 + d * ray[0], 0, d * ray[1]],
         "Bare": [-9, 0, 6], "Gem": [6, 0, -6], "Sparks": [-7, 0, -7], "Midway": [0, 0, 0]}
player = {"name": "Player", "tag": "Player", "layer": PLAYER_LAYER, "position": [0, 0, -7],
          "components": {
              "CharacterController": {"radius": 0.4, "height": 2.4, "center": [0, 1.2, 0]},
              "SphereCollider": {"isTrigger": True, "radius": 9, "center": [0, 1, 0]},
              "Rigidbody": {"isKinematic": True, "useGravity": False},
              "CharacterMovements": {"joystick": "Canvas/Joystick", "AllowMove": True, "WalkSpeed": 9},
              "Player": {"FirePos": "Player/Model/FirePos", "HealthBar": "Player/HealthBarHolder/HealthBar",
                         "AimLine": "Player/AimLine", "HealthTweener": "Player/HealthBarHolder/HealthBar",
                         "GunPosition": "Player/Model/Gun", "BoundLineRendered": "Player/RangeArc",
                         "BoundLimitIndicator": "Player/RangeArc", "invincible": True}},
          "children": [model("Player Blue", C["player"], [{"name": "FirePos", "position": [0, -0.4, 0.8]},
                                                         {"name": "Gun", "position": [0.35, -0.2, 0.55]}]),
                       bar("Player", C["bar"]),
                       {"name": "AimLine", "components": {"LineRenderer": {
                           "positions": [[0, 0.8, -7], [0, 0.8, 8.5]], "startColor": [1, 1, 1, 1],
                           "endColor": [1, 1, 1, 1], "startWidth": 0.25, "endWidth": 0.25,
                           "materials": [mat("Aim Line", [1, 1, 1])]}}},
                       # Behind the soldier, away from everything the test looks at.
                       {"name": "RangeArc", "position": [0, 0.1, 0],
                        "components": {"LineRenderer": {"startWidth": 0.1, "endWidth": 0.1},
                                       "BoundLimits": {"Point1": "Player/RangeArc/A", "Point2": "Player/RangeArc/B",
                                                       "Point3": "Player/RangeArc/C", "vertexCount": 6}},
                        "children": [{"name": "A", "position": [-2, 0, -2]}, {"name": "B", "position": [0, 0, -3]},
                                     {"name": "C", "position": [2, 0, -2]}]}]}
scene = {"objects": [
    {"name": "Directional Light", "rotation": [90, 0, 0], "components": {"Light": {"color": [1, 1, 1], "intensity": 1}}},
    {"name": "GameManager", "components": {"GameManager": {"GameMode": 2, "gameStarted": True, "spawnAllowed": False}}},
    {"name": "AppConstants", "components": {"AppConstants": {"Bullet": "Shot", "BulletRange": 6,
                                                             "EnemyShootRange": 20, "PlayerShootRange": 0}}},
    {"name": "HapticsNSoundManager", "components": {"HapticsNSoundManager": {}}},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30, 0], "rotation": [90, 0, 0],
     "components": {"Camera": {"orthographic": True, "orthographicSize": 10, "farClipPlane": 100,
                               "backgroundColor": [0.1, 0.1, 0.1, 1]},
                    "ARPGCameraController": {"enabled": False, "target": "Player"}}},
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
     "components": dict(looks("Ground", C["ground"]), BoxCollider={})},
    {"name": "Wall", "layer": OBSTACLES, "position": [-2, 1, 2.5], "scale": [1, 2, 1],
     "components": dict(looks("Wall", C["wall"]), BoxCollider={})},
    enemy("Left", -5, 90, C["left"]), enemy("Right", 5, 270, C["right"], (1.5, 1, 1)), player,
    {"name": "Gem", "position": spots["Gem"][:1] + [0.5] + spots["Gem"][2:],
     "components": dict(looks("Gem", C["gem"]), BoxCollider={"enabled": False, "isTrigger": True},
                        PickableEffect={})},
    {"name": "Sparks", "position": spots["Sparks"], "components": {"ParticleSystem": {
        "playOnAwake": True, "loop": True, "duration": 1, "startColor": C["spark"], "startSize": 0.7, "rate": 40}}},
    {"name": "Spots", "children": [{"name": k, "position": v} for k, v in spots.items()]},
    {"name": "Canvas", "components": {"Canvas": {}}, "children":
        [{"name": "Joystick", "components": {"Joystick": {"anchor": [0.1, 0.9], "size": [300, 300]}}}] +
        [spot(k, v) for k, v in spots.items()]},
]}
# Gem's material carries an emission colour for its pulse.
for o in scene["objects"]:
    if o["name"] == "Gem": o["components"]["MeshRenderer"]["materials"] = [mat("Gem", C["gem"], [0, 0, 0, 1])]
json.dump(scene, open(OUT + "/scenes/look.json", "w"), indent=1)
# The shot: flies on through everyone (its collider is a trigger), so nobody flashes from a hit.
shot = {"name": "Shot", "layer": 2, "scale": [0.4, 0.4, 0.4], "components": {
    "MeshFilter": {"primitive": "Sphere"}, "MeshRenderer": {"materials": [mat("Shot", [1, 1, 0.7])]},
    "TrailRenderer": {"time": 0.5, "startWidth": 0.5, "endWidth": 0.1, "minVertexDistance": 0.1,
                      "materials": [mat("Shot Trail", [1, 1, 1])]},
    "Rigidbody": {"mass": 1, "useGravity": False}, "SphereCollider": {"radius": 0.5, "isTrigger": True},
    "BulletBehavior": {}}}
json.dump({"template": shot}, open(OUT + "/templates/Shot.json", "w"), indent=1)
open(OUT + "/build.json", "w").write('{ "scenes": ["scenes/look.json"] }\n')
print(spots)
