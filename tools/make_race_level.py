#!/usr/bin/env python3
# Writes a race level scene: tools/make_race_level.py N > assets/scenes/race_N.json
import json, sys
# level params
L = dict(agent=3.5, speed=5, h1=5, h2=11, nav1=8.0)
X0 = -110.6
Y1, Y2, Y3 = -8.32, -18.32, -28.32      # character centre heights on the three platforms
RX = -98.0                               # rival lane
def mat(name, c): return {"MeshFilter": {"primitive": "Cube"}, "MeshRenderer": {"materials": [{"name": name, "color": c}]}}
def trig(size): return {"BoxCollider": {"isTrigger": True, "size": size}, "Collision_Detect": {}}
def platform(name, ytop, z0, z1):
    return {"name": name, "position": [-107, ytop - 0.5, (z0 + z1) / 2], "scale": [30, 1, z1 - z0],
            "components": dict({"BoxCollider": {}}, **mat(name, [0.6, 0.6, 0.7]))}
def pickup(name, tag, pos, col):
    # A rival counts a route point as reached 3 units away: her pickups reach that far.
    c = trig([6.5, 6, 6.5] if tag == "Purple" else [1.5, 6, 1.5]); c.update(mat(tag, col))
    return {"name": name, "tag": tag, "position": pos, "scale": [1, 1, 1], "components": c}
def point(name, pos): return {"name": name, "position": pos}
def yellows(y, z0):
    out = []
    for i in range(13):
        row, k = divmod(i, 4)
        xs = [-118, -114, -110, -106]
        x = xs[k] if row % 2 == 0 else xs[3 - k]
        out.append(pickup("Heel%d" % (i + 1), "Yellow", [x, y, z0 + row * 3.0], [1, 0.85, 0.1]))
    return out
def door(name, x, z, y, sign, param):
    return {"name": name, "position": [x, y, z],
            "components": {"Animator": {"parameters": [{"name": "GateOpen", "type": "bool"}, {"name": "Gate2Open", "type": "bool"}],
                                        "poses": [{"parameter": param, "value": True, "rotation": [0, 90 * sign, 0]}]}},
            "children": [{"name": "Panel", "position": [-sign * 3.5, 1, 0], "scale": [7, 4, 0.3],
                          "components": dict({"BoxCollider": {}}, **mat("Door", [0.9, 0.4, 0.6]))}]}
def scene(p):
    purple = [[RX, Y1, 25 + 5 * i] for i in range(6)] + [[-103.0 if i % 2 == 0 else -94.0, Y2, 97 + 5 * i] for i in range(6)]
    course = [
        {"name": "Ground", "components": {"NavigationStatic": {}}, "children": [
            platform("Platform1", Y1 - 1, 15, 58), platform("Platform2", Y2 - 1, 88, 132), platform("Platform3", Y3 - 1, 158, 200)]},
        {"name": "Slides", "children": [
            {"name": "Slide1", "position": [-104, (Y1 + Y2) / 2 - 1.2, 75], "rotation": [17, 0, 0], "scale": [20, 0.3, 34], "components": mat("Slide", [0.8, 0.8, 0.9])},
            {"name": "Slide2", "position": [-104, (Y2 + Y3) / 2 - 1.2, 145], "rotation": [21, 0, 0], "scale": [20, 0.3, 28], "components": mat("Slide", [0.8, 0.8, 0.9])}]},
        {"name": "Platform1Pickups", "children": yellows(Y1, 24)},
        {"name": "Platform2Pickups", "active": False, "children": yellows(Y2, 96)},
        {"name": "Route", "children": [pickup("P%d" % (i + 1), "Purple", pos, [0.6, 0.2, 0.9]) for i, pos in enumerate(purple)]},
        {"name": "Doors", "children": [
            door("Door1", -122, 58.5, Y1 - 1, 1, "Gate2Open"), door("Door2", -108, 58.5, Y1 - 1, -1, "GateOpen"),
            door("Door3", -122, 132.5, Y2 - 1, 1, "Gate2Open"), door("Door4", -108, 132.5, Y2 - 1, -1, "GateOpen")]},
        dict(name="Gate1Trigger", tag="Gate", position=[X0, Y1, 55.5], active=False, components=trig([6, 6, 2])),
        dict(name="Gate2Trigger", tag="Gate", position=[X0, Y2, 129.5], active=False, components=trig([6, 6, 2])),
        dict(name="Rival1Gate1", tag="AIGate", position=[RX, Y1, 57], active=False, components=trig([3, 6, 1])),
        dict(name="Rival1Gate2", tag="AIGate", position=[-94, Y2, 123], active=False, components=trig([3, 6, 1])),
        {"name": "SlidePoints", "children": [
            point("Slide1Start", [X0, Y1, 61.059]), point("Slide1End", [X0, Y2, 92]),
            point("Slide2Start", [X0, Y2, 133]), point("Slide2End", [X0, Y3, 162]),
            point("Rival1Slide1Start", [RX, Y1, 57]), point("Rival1Slide1End", [RX, Y2, 93]),
            point("Rival1Slide2Start", [-94, Y2 - 1, 122]), point("Rival1Slide2End", [RX, Y3, 163]),
            point("Spark1Start", [-114, Y1 - 0.8, 60]), point("Spark1End", [-114, Y2 - 0.8, 92]),
            point("Spark2Start", [-107, Y1 - 0.8, 60]), point("Spark2End", [-107, Y2 - 0.8, 92]),
            point("Spark3Start", [-114, Y2 - 0.8, 133]), point("Spark3End", [-114, Y3 - 0.8, 162]),
            point("Spark4Start", [-107, Y2 - 0.8, 133]), point("Spark4End", [-107, Y3 - 0.8, 162])]},
        {"name": "Spark1", "active": False, "components": {"ParticleSystem": {"startColor": [1, 0.7, 0.2, 1], "startSize": 0.3, "rate": 40}}},
        {"name": "Spark2", "active": False, "components": {"ParticleSystem": {"startColor": [1, 0.7, 0.2, 1], "startSize": 0.3, "rate": 40}}},
        dict(name="FinalTrigger", tag="FinalTrigger", position=[-107, Y3, 184], components={"BoxCollider": {"isTrigger": True, "size": [30, 6, 2]}}),
        dict(name="Stage", tag="Stage", position=[-107, Y3, 195], scale=[1, 1, 1], components=trig([24, 6, 6])),
        {"name": "StageFloor", "position": [-107, Y3 - 0.9, 195], "scale": [24, 0.2, 6], "components": mat("Stage", [0.95, 0.5, 0.7])},
        point("PlayerStageSpot", [-110, Y3, 195]), point("Rival1StageSpot", [-104, Y3, 195]),
        point("HeelsHeap", [RX, Y1 - 1, 20]),
    ]
    shoe = lambda n, x: {"name": n, "position": [x, -0.9, 0], "scale": [0.1, 0.1, 0.2], "components": mat("Shoe", [1, 0.4, 0.7])}
    gm = {"Gates": ["Course/Doors/Door%d" % i for i in range(1, 5)],
          "Trigger_Gate": "Course/Gate1Trigger", "Trigger_Gate2": "Course/Gate2Trigger",
          "ShoesGroup2": "Course/Platform2Pickups", "LevelComplete_Panel": "Canvas/LevelComplete_Panel",
          "LevelFialed_Panel": "Canvas/LevelFialed_Panel", "DefaultCanvas": "Canvas/InPlay",
          "AI_HeelsChunk": "race/HeelsChunk", "AIHeelsPosition": "Course/HeelsHeap",
          "GatePercent": "Canvas/InPlay/Gate1Label", "GatePercent2": "Canvas/InPlay/Gate2Label",
          "GatePercent3": "Canvas/InPlay/Gate3Label", "Player": "Player", "CamHeightText": "Canvas/InPlay/CamHeight",
          "AI1": "Rival1Holder/Rival1", "cam": "Main Camera", "HeelValue": 8, "HeelValue2": 8, "HeelValue3": 8}
    btn = lambda label, comp, op, tgt: {"Button": {"anchor": [0.5, 0.3], "size": [420, 140], "label": label,
                                                  "onClick": [{"target": tgt, "component": comp, "operation": op}]}}
    txt = lambda a, t: {"Text": {"anchor": a, "size": [200, 60], "fontSize": 36, "text": t}}
    objs = [
        {"name": "Directional Light", "rotation": [50, -30, 0], "components": {"Light": {"color": [1, 0.96, 0.84], "intensity": 1}}},
        {"name": "Race", "components": {"Game_Manager": gm}},
        {"name": "GameManager", "components": {"GameManager": {"spawnAllowed": False}, "AppConstants": {}}},
        {"name": "Player", "tag": "Player", "position": [X0, Y1, 18],
         "components": {"CharacterController": {"radius": 0.5, "height": 2}, "NavMeshAgent": {"speed": 6},
            "CharacterMovements": {"joystick": "Canvas/InPlay/Joystick", "AllowMove": True, "WalkSpeed": p["walk"]},
            "Shoes_Controller": {"Shoe1": "Player/Model/Shoe1", "Shoe2": "Player/Model/Shoe2", "Pa": "Player", "ik": "Player",
                                  "ShoeIncValue": 0.05, "HeelsToCollect": 12},
            "PlayerAI_Controller": {"slideTargets": [{}, {"startPoint": "Course/SlidePoints/Slide1Start", "endPoint": "Course/SlidePoints/Slide1End"},
                                                     {"startPoint": "Course/SlidePoints/Slide2Start", "endPoint": "Course/SlidePoints/Slide2End"}],
                "Speed": 0.5, "movementCurve": [[0, 0], [0.9, 1], [1, 1]],
                "SparkParticles1": "Course/Spark1", "SparkParticles2": "Course/Spark2",
                "ParticleStartPos": "Course/SlidePoints/Spark1Start", "ParticleEndPos": "Course/SlidePoints/Spark1End",
                "ParticleStartPos2": "Course/SlidePoints/Spark2Start", "ParticleEndPos2": "Course/SlidePoints/Spark2End",
                "ParticleStartPos3": "Course/SlidePoints/Spark3Start", "ParticleEndPos3": "Course/SlidePoints/Spark3End",
                "ParticleStartPos4": "Course/SlidePoints/Spark4Start", "ParticleEndPos4": "Course/SlidePoints/Spark4End",
                "StagePosition": "Course/PlayerStageSpot"},
            "FullBodyBipedIK": {"IKPositionWeight": 0}},
         "children": [{"name": "Model", "components": {"Animator": {"parameters": [{"name": "Speed", "type": "float"}, {"name": "Falling", "type": "bool"}, {"name": "Dancing", "type": "bool"}]},
                       "MeshFilter": {"primitive": "Capsule"}, "MeshRenderer": {"materials": [{"name": "Player", "color": [1, 0.8, 0.3]}]}},
                       "children": [shoe("Shoe1", -0.2), shoe("Shoe2", 0.2)]}]},
        {"name": "Rival1Holder", "children": [{"name": "Rival1", "tag": "Ai_Girl", "position": [RX, Y1, 20],
            "components": {"CapsuleCollider": {"isTrigger": True, "radius": 0.5, "height": 2}, "Rigidbody": {"isKinematic": True, "useGravity": False},
                "NavMeshAgent": {"speed": p["agent"]},
                "Animator": {"parameters": [{"name": n, "type": "bool"} for n in ["Fell Down", "Idle", "Dancing"]] + [{"name": "Speed", "type": "float"}]},
                "FullBodyBipedIK": {"IKPositionWeight": 0},
                "MeshFilter": {"primitive": "Capsule"}, "MeshRenderer": {"materials": [{"name": "Rival1", "color": [0.6, 0.2, 0.9]}]},
                "AI_Controller": {"WayPoints": ["Course/Route/P%d" % (i + 1) for i in range(12)],
                    "Shoe1": "Rival1Holder/Rival1/Shoe1", "Shoe2": "Rival1Holder/Rival1/Shoe2", "AI_Girl": "Rival1Holder",
                    "TirggerGates": ["Course/Rival1Gate1", "Course/Rival1Gate2"],
                    "TargetPositionsAI": ["Course/SlidePoints/Rival1Slide1End", "Course/SlidePoints/Rival1Slide2End"],
                    "StartSlide_AI": ["Course/SlidePoints/Rival1Slide1Start", "Course/SlidePoints/Rival1Slide2Start"],
                    "ik_AI": "Rival1Holder/Rival1", "WiningPoint_AI": "Course/Rival1StageSpot",
                    "ShoesIncValue": 0.01, "HeelsToCollect1": 5, "HeelsToCollect2": 11, "HeelsToCollect3": 99,
                    "TwoSlidesLevel": True, "NavMeshActiveTime1": p["nav1"], "SecondPlatIndex": 6, "ThirdPlatIndex": 12,
                    "FinalPosDistance": 3, "Speed": p["speed"]}},
            "children": [shoe("Shoe1", -0.2), shoe("Shoe2", 0.2)]}]},
        {"name": "Course", "children": course},
        {"name": "Main Camera", "tag": "MainCamera", "components": {"Camera": {}, "ARPGCameraController": {"target": "Player", "targetHeight": 15}}},
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
            {"name": "StartButton", "components": btn("Start", "GameManager", "StartAction", "GameManager")},
            {"name": "InPlay", "children": [
                {"name": "Joystick", "components": {"Joystick": {"anchor": [0.5, 0.15], "size": [360, 360], "deadZone": 0.05}}},
                {"name": "Gate1Label", "components": txt([0.3, 0.9], "0%")},
                {"name": "Gate2Label", "components": txt([0.5, 0.9], "0%")},
                {"name": "Gate3Label", "components": txt([0.7, 0.9], "0%")},
                {"name": "CamHeight", "components": txt([0.9, 0.9], "")},
                {"name": "ZoomOut", "components": btn("-", "Game_Manager", "CameraZoomOut", "Race")},
                {"name": "ZoomIn", "components": btn("+", "Game_Manager", "CameraZoomIN", "Race")}]},
            {"name": "LevelComplete_Panel", "active": False, "children": [{"name": "NextButton", "components": btn("Next", "Game_Manager", "NextLevel", "Race")}]},
            {"name": "LevelFialed_Panel", "active": False, "children": [{"name": "RetryButton", "components": btn("Retry", "Game_Manager", "ResetLevel", "Race")}]}]},
    ]
    return {"objects": objs}
n = int(sys.argv[1])
params = {1: dict(agent=3.5, speed=5, nav1=8.0, walk=8), 2: dict(agent=4, speed=5.5, nav1=7.5, walk=8), 3: dict(agent=4.5, speed=6, nav1=7.0, walk=8)}[n]
print(json.dumps(scene(params), indent=1))
