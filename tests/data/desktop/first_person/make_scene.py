#!/usr/bin/env python3
"""Writes the window tests' first-person scenes (scenes/view.json, scenes/grown.json) and the shot.

The soldier stands at the origin facing +z and is seen through its own eyes: the main camera sits
on its head and leaves out layer 1, where its FPSCamManager moves whatever blocks the view. The
gun (an orange barrel, a child of the camera) sticks in from the lower right and the green sight
line leaves its tip. A brown wall stands 5 units ahead, right in the eyes' way, and a red
dummy soldier stands behind it, 12 units ahead: the wall is hidden, so the dummy shows. The
soldier's own body has no renderer (the eyes are inside it). In grown.json a pickable lies at the
soldier's feet: its collection grows the gun once. Empty labels that follow the points under
"Spots" tell the tests where the camera shows them. Run it from anywhere: python3 make_scene.py
"""
import json, os
OUT = os.path.dirname(os.path.abspath(__file__))
os.makedirs(OUT + "/scenes", exist_ok=True); os.makedirs(OUT + "/templates", exist_ok=True)
PLAYER_LAYER, WALLS, HIDDEN = 8, 9, 1
C = dict(ground=[0.5, 0.5, 0.5], wall=[0.55, 0.4, 0.25], dummy=[0.9, 0.15, 0.1], gun=[1.0, 0.55, 0.0],
         sight=[0.2, 1.0, 0.2, 1], player=[0.2, 0.45, 1.0], gem=[0.1, 0.8, 0.9])
EYES = [0, 1.6, 0]
GUN = [0.25, -0.2, 0.7]  # in the camera's space
MUZZLE = [EYES[0] + GUN[0], EYES[1] + GUN[1], EYES[2] + GUN[2] + 0.2]  # the barrel's tip
def mat(name, colour):
    return {"name": name, "color": colour}
def looks(name, colour, prim="Cube"):
    return {"MeshFilter": {"primitive": prim}, "MeshRenderer": {"materials": [mat(name, colour)]}}
def animator():
    return {"parameters": [{"name": "Speed", "type": "float"}, {"name": "IsAiming", "type": "bool"},
                           {"name": "IsDead", "type": "trigger"}, {"name": "Allied", "type": "trigger"},
                           {"name": "Celebration", "type": "int"}], "layerCount": 2}
def spot(name):
    return {"name": name, "components": {"Text": {"text": "", "size": [4, 4], "follow": "Spots/" + name}}}
spots = {"SightLine": [MUZZLE[0], MUZZLE[1], MUZZLE[2] + 1.5], "Dummy": [0, 1.1, 12],
         "Wall": [-1.2, 2.6, 5]}  # a corner of the wall that the dummy does not stand behind
line = lambda colour, width: {"LineRenderer": {"positions": [[0, 0, 0], [0, 0, 0]], "startColor": colour,
                                               "endColor": colour, "startWidth": width, "endWidth": width,
                                               "materials": [mat("Line", [1, 1, 1])]}}
soldier = {"name": "Soldier", "tag": "Player", "layer": PLAYER_LAYER, "components": {
    "CharacterController": {"radius": 0.5, "height": 2, "center": [0, 1, 0]},
    "Rigidbody": {"isKinematic": True, "useGravity": False},
    "CharacterMovements": {"joystick": "Canvas/Joystick", "AllowMove": True, "WalkSpeed": 5},
    "FPSPlayer": {"FirePos": "Soldier/Muzzle", "HealthBar": "Soldier/HealthHolder/HealthBar",
                  "AimLine": "Soldier/AimLine", "TargetLine": "Soldier/TargetLine",
                  "HealthTweener": "Soldier/HealthHolder", "ModelMaterials": [mat("Player Blue", C["player"])],
                  "GunPosition": "Soldier/Main Camera/Gun"}},
    "children": [
        {"name": "Model", "components": {"Animator": animator()}},
        {"name": "Main Camera", "tag": "MainCamera", "position": EYES, "components": {
            "Camera": {"cullingMask": ~(1 << HIDDEN), "nearClipPlane": 0.1, "farClipPlane": 200,
                       "backgroundColor": [0.1, 0.1, 0.15, 1]},
            "FPSCamManager": {}},
         "children": [{"name": "Gun", "position": GUN, "scale": [0.35, 0.35, 0.35], "children": [
             {"name": "Barrel", "scale": [0.25, 0.25, 1], "components": looks("Gun", C["gun"])}]}]},
        {"name": "Muzzle", "position": MUZZLE},
        {"name": "HealthHolder", "position": [0, 2.5, 0], "components": {
            "Canvas": {}, "TweenAnimation": {"animationType": "PunchScale", "endValue": [0.2, 0.2, 0.2],
                                             "duration": 0.2, "autoPlay": False}},
         "children": [{"name": "HealthBar", "components": {"Image": {"filled": True, "fillAmount": 1,
                                                                     "size": [0, 0]}}}]},
        {"name": "AimLine", "components": line([1, 1, 1, 1], 0.05)},
        {"name": "TargetLine", "components": line(C["sight"], 0.04)},
        # Feels what comes near; on the ignore-raycast layer, so the eyes' ray passes through it.
        {"name": "Sense", "layer": 2, "components": {"SphereCollider": {"isTrigger": True, "radius": 4,
                                                                        "center": [0, 1, 0]}}}]}
def scene(with_pickable):
    objects = [
        {"name": "Directional Light", "rotation": [50, 30, 0], "components": {"Light": {"color": [1, 1, 1], "intensity": 1}}},
        {"name": "GameManager", "components": {"GameManager": {"GameMode": "FPS", "gameStarted": True,
                                                               "spawnAllowed": False,
                                                               "GameOverPanel": "Canvas/GameOverPanel",
                                                               "GameEndPanel": "Canvas/GameEndPanel"}}},
        {"name": "AppConstants", "components": {"AppConstants": {"Bullet": "Shot", "BulletRange": 6}}},
        {"name": "HapticsNSoundManager", "components": {"HapticsNSoundManager": {}}},
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 60],
         "components": dict(looks("Ground", C["ground"]), BoxCollider={})},
        {"name": "Wall", "layer": WALLS, "position": [0, 1.5, 5], "scale": [3, 3, 0.4],
         "components": dict(looks("Wall", C["wall"]), BoxCollider={})},
        {"name": "Dummy", "position": [0, 1, 12], "components": dict(looks("Dummy", C["dummy"], "Capsule"),
                                                                    CapsuleCollider={"radius": 0.5, "height": 2})},
        soldier,
        {"name": "Spots", "children": [{"name": k, "position": v} for k, v in spots.items()]},
        {"name": "Canvas", "components": {"Canvas": {}}, "children":
            [{"name": "Joystick", "components": {"Joystick": {"anchor": [0.5, 0.15], "size": [400, 400]}}},
             {"name": "GameOverPanel", "active": False, "components": {"Image": {"size": [1080, 1920]}}},
             {"name": "GameEndPanel", "active": False, "components": {"Image": {"size": [1080, 1920]}}}] +
            [spot(k) for k in spots]},
    ]
    if with_pickable:
        objects.append({"name": "Gem", "tag": "Pickable", "position": [0.8, 0.3, 1.2], "scale": [0.3, 0.3, 0.3],
                        "components": dict(looks("Gem", C["gem"]), BoxCollider={"isTrigger": True})})
    return {"objects": objects}
json.dump(scene(False), open(OUT + "/scenes/view.json", "w"), indent=1)
json.dump(scene(True), open(OUT + "/scenes/grown.json", "w"), indent=1)
# The shot flies on through everything (its collider is a trigger) for the 3 s it lives.
shot = {"name": "Shot", "layer": 2, "components": {
    "MeshFilter": {"primitive": "Sphere"}, "MeshRenderer": {"materials": [mat("Shot", [1, 1, 0.7])]},
    "Rigidbody": {"mass": 1, "useGravity": False}, "SphereCollider": {"radius": 0.5, "isTrigger": True},
    "BulletBehavior": {}}}
json.dump({"template": shot}, open(OUT + "/templates/Shot.json", "w"), indent=1)
open(OUT + "/build.json", "w").write('{ "scenes": ["scenes/view.json", "scenes/grown.json"] }\n')
