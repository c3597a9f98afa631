#!/usr/bin/env python3
"""Writes a race level scene:  tools/make_race_level.py N > assets/scenes/race_N.json

A race course is a row of platforms, each lower than the one before, joined by slides. The
player collects yellow heels in the middle lane; the first rival walks a lane of "Purple"
pickups on the right, the second a lane of "Pink" pickups on the left. Every platform but the
last ends in a gate for each racer; the last carries the finish line and the stage.

Regenerate the levels with this tool instead of editing the scenes by hand.
"""
import json
import math
import sys

# ---------------------------------------------------------------- the course's frame

# The rivals' lanes lie close enough to the player's that the follow camera, which shows a
# fixed breadth of the course, keeps them on screen beside her.
X_PLAYER = -110.6           # the player's lane: her gates and slides
LANE_SPACING = 10.0
X_RIVAL1 = X_PLAYER + LANE_SPACING  # the first rival's lane
X_RIVAL2 = X_PLAYER - LANE_SPACING  # the second rival's lane
X_MIN, X_MAX = X_PLAYER - 17.5, X_PLAYER + 17.5
PLAYER_GAP = 5.0            # half the opening of the player's gates
RIVAL_GAP = 2.5             # half the opening of a rival's gates
RIVAL_SWAY = 1.5            # how far a rival's route swings out of her lane
Y_FIRST = -8.32             # the player's body centre on the first platform
DROP = 10.0                 # each platform lies this much lower than the one before
Z_FIRST = 15.0
PLATFORM_LENGTH = 45.0
STAGE_PLATFORM_LENGTH = 25.0
GAP = 30.0                  # slide length along the course
# The last slide, down to the stage platform, runs twice as far: the player rides every slide in
# the same time, a rival at her slide speed, so the long last slide is where a player who kept up
# with the rivals pulls ahead of them.
LAST_GAP = 60.0
# The follow camera: close enough behind the player to see her heels grow, far enough back that
# both rivals' lanes are in the picture.
CAMERA_FRAMING = {"DistanceMin": 19, "DistanceMax": 20, "xAngleMax": 38}
CAMERA_HEIGHT = 4
# The breadth of the picture in degrees (the window holds it in any landscape shape): the three
# lanes side by side, and tall enough to show the next gate's label from the start.
CAMERA_VIEW = 72
TALL = 10.0                 # height of the triggers a racer on tall heels must still touch
# The second rival's holder sits here; her third slide puts it here again every frame.
RIVAL2_HOLDER = [-258.51, -1.88, 17.71]

# Route points each rival walks per platform. A rival knocked down past her first gate restarts
# at route point 15 (first rival) or 12 (second) with 14 heels counted: with these counts that
# is the first point of her second platform.
RIVAL1_PER_PLATFORM = 15
RIVAL2_PER_PLATFORM = 12
# The heels on each platform of a rival's route (her other route points are bare waypoints);
# the last route point of every platform carries the heel that opens her gate. A gate opens on
# the heel that arrives when its threshold is counted. The restart after a knock-down (14
# heels) is the second gate's threshold, so whichever heel of the second platform she takes
# next opens that gate, however many of the heels she took there are still gone (a taken heel
# comes back 7 seconds later as one no rival takes; only the first rival's fall hands those that
# are back to her again). On a three-slide
# course the second platform carries only its gate's heel: a second gate opened early would
# send her straight on over its other heels, which would open her third gate early, in the
# middle of her third platform's route. Past her second gate a knock-down leaves her place.
RIVAL_HEELS_PER_PLATFORM = {2: (8, 7), 3: (14, 1, 7)}
RESTART_HEELS = 14
YELLOWS_PER_PLATFORM = 13
# How a rival's heel is drawn: (block height over y-scale, starting y-scale). Each heel lifts
# her body 0.1; the first rival's heels grow 0.01, the second's 0.0025.
RIVAL1_HEELS = (10, 0.02)
RIVAL2_HEELS = (40, 0.005)

LEVELS = {
    # rival walking speeds, straight-line (slide) speed, the player's first gate opens on heel
    # heels_to_collect + 1, slides. The rivals walk about as fast as a quick player collects her
    # heels, so they race beside her across the first two platforms and ride their first slide
    # at her side, but reach their first gates only after she can have opened hers (a rival's
    # first gate hides the player's first label). Their long last slide, ridden at the slide
    # speed, is what leaves the race to a player who keeps going.
    1: dict(agent1=5.0, agent2=4.8, speed=7.0, heels_to_collect=9, slides=2),
    2: dict(agent1=5.1, agent2=4.9, speed=7.0, heels_to_collect=9, slides=2),
    3: dict(agent1=5.2, agent2=5.0, speed=7.0, heels_to_collect=9, slides=3),
}
# Every later gate of the player opens on the 13th heel of its platform (the race's rule).
PLAYER_LATER_GATE_HEELS = 13


def rival_first_slide_time(speed):
    """Seconds a rival rides her first slide in a straight line at `speed`, from her slide start
    (just past her gate) to her slide end (2 down the next platform), before her agent takes her
    on: the whole ramp, so she goes down it as fast as a slide, not at a walk."""
    along = slide_gap(1) + 1.5
    return round(math.hypot(along, DROP) / speed + 0.2, 2)


def gate_label_values(heels):
    """Points per heel and starting percentage for a gate label that reads 100% on the heel
    that opens the gate, `heels` heels after it began to count: as many points per heel as fit,
    and the rest as the start."""
    per_heel = 100 // heels
    return per_heel, 100 - per_heel * heels


def rival_thresholds(slides):
    """The heels counted before the heel that opens each of a rival's gates (999: no gate)."""
    counted, out = 0, []
    for k in range(3):
        if k < slides:
            counted += RIVAL_HEELS_PER_PLATFORM[slides][k]
            out.append(counted - 1)
        else:
            out.append(999)
    assert out[1] == RESTART_HEELS, "a knocked-down rival's restart count must open her second gate"
    return out

COLOURS = dict(
    platform=[0.62, 0.66, 0.78], slide=[0.35, 0.72, 0.92], slide_lane=[0.25, 0.55, 0.8],
    rail=[0.95, 0.95, 1.0], wall=[0.45, 0.48, 0.6],
    door=[0.95, 0.45, 0.65], rival_door=[0.55, 0.55, 0.75], yellow=[1, 0.85, 0.1],
    purple=[0.6, 0.2, 0.9], pink=[1, 0.45, 0.75], player=[0.1, 0.75, 0.7],
    rival1=[0.55, 0.3, 0.85], rival2=[0.95, 0.4, 0.6], shoe=[0.9, 0.1, 0.35],
    stage=[0.98, 0.42, 0.62], stage_edge=[1, 0.85, 0.2], finish=[1, 1, 1], finish_dark=[0.1, 0.1, 0.12],
    spark=[1, 0.75, 0.25, 1])


def centre_y(k):
    """Height of a standing body's centre on platform k (1-based)."""
    return Y_FIRST - DROP * (k - 1)


def top(k):
    return centre_y(k) - 1


# The course being written: how many slides it has (its last slide is the long one).
COURSE = {"slides": 2}


def slide_gap(k):
    """Length along the course of the slide from platform k down to platform k+1."""
    return LAST_GAP if k == COURSE["slides"] else GAP


def z_start(k):
    return Z_FIRST + sum(PLATFORM_LENGTH + slide_gap(j) for j in range(1, k))


def z_end(k, last):
    return z_start(k) + (STAGE_PLATFORM_LENGTH if k == last else PLATFORM_LENGTH)


# ---------------------------------------------------------------- object helpers

def looks(name, colour, primitive="Cube"):
    return {"MeshFilter": {"primitive": primitive},
            "MeshRenderer": {"materials": [{"name": name, "color": colour}]}}


def character_looks(name, colour):
    """A racer's model: the window draws it as a posed body in her colour, standing on the shoes
    under it."""
    return {"SkinnedMeshRenderer": {"mesh": "Capsule", "materials": [{"name": name, "color": colour}]}}


def box(name, position, scale, colour, solid=True, rotation=None):
    obj = {"name": name, "position": position, "scale": scale, "components": looks(name, colour)}
    if rotation:
        obj["rotation"] = rotation
    if solid:
        obj["components"]["BoxCollider"] = {}
    return obj


def point(name, position):
    return {"name": name, "position": position}


def trigger(name, tag, position, size, active=True, colour=None):
    comps = {"BoxCollider": {"isTrigger": True, "size": size}, "Collision_Detect": {}}
    if colour:
        comps.update(looks(tag, colour))
    obj = {"name": name, "tag": tag, "position": position, "components": comps}
    if not active:
        obj["active"] = False
    return obj


def pickup(name, tag, position, colour, reach):
    """A heel on the course. `reach` is the trigger's width: a rival counts a route point
    as reached 3 units away, so her pickups reach at least that far."""
    return {"name": name, "tag": tag, "position": position,
            "components": {"BoxCollider": {"isTrigger": True, "size": [reach, TALL, reach], "center": [0, 4, 0]},
                           "Collision_Detect": {}},
            "children": [{"name": "Heel", "position": [0, 0.45, 0], "scale": [0.7, 0.35, 0.7],
                          "components": looks(tag, colour, "Cylinder")}]}


def door(name, hinge_x, z, y, width, opens_with, swing, colour):
    """A gate door hinged at `hinge_x`; its panel reaches `width` towards +x (negative width:
    towards -x). The animator swings it open while its bool is set; the collider follows."""
    params = [{"name": "GateOpen", "type": "bool"}, {"name": "Gate2Open", "type": "bool"}]
    return {"name": name, "position": [hinge_x, y, z],
            "components": {"Animator": {"parameters": params, "poses": [
                {"parameter": opens_with, "value": True, "rotation": [0, swing, 0]}]}},
            "children": [box("Panel", [width / 2, 1.5, 0], [abs(width), 3, 0.3], colour)]}


def gate_pair(prefix, centre_x, half_width, z, y, colour):
    """The two doors of one gate: the first opens with "Gate2Open", the second with "GateOpen"."""
    return [door(prefix + "L", centre_x - half_width, z, y, half_width, "Gate2Open", -100, colour),
            door(prefix + "R", centre_x + half_width, z, y, -half_width, "GateOpen", 100, colour)]


# ---------------------------------------------------------------- the course

def platform_row(k, last):
    """Platform k, with the walls along its front edge that leave only the three gates open."""
    z0, z1 = z_start(k), z_end(k, last)
    objs = [box("Platform%d" % k, [(X_MIN + X_MAX) / 2, top(k) - 0.5, (z0 + z1) / 2],
                [X_MAX - X_MIN, 1, z1 - z0], COLOURS["platform"])]
    if k == last:
        return objs
    gaps = [(X_RIVAL2 - RIVAL_GAP, X_RIVAL2 + RIVAL_GAP), (X_PLAYER - PLAYER_GAP, X_PLAYER + PLAYER_GAP),
            (X_RIVAL1 - RIVAL_GAP, X_RIVAL1 + RIVAL_GAP)]
    edges = [X_MIN] + [e for g in gaps for e in g] + [X_MAX]
    for i in range(0, len(edges), 2):
        a, b = edges[i], edges[i + 1]
        objs.append(box("Wall%d_%d" % (k, i // 2), [(a + b) / 2, top(k) + 1.5, z1 - 0.25],
                        [b - a, 3, 0.5], COLOURS["wall"]))
    return objs


def slide(k, last):
    """The slide from platform k down to platform k+1, one wide ramp for all three lanes."""
    za, ya = z_end(k, last), top(k)
    zb, yb = z_start(k + 1), top(k + 1)
    length = math.hypot(zb - za, ya - yb)
    angle = math.atan2(ya - yb, zb - za)
    thickness = 0.4
    # Centre the box so its top face runs from edge to edge.
    cy = (ya + yb) / 2 - math.cos(angle) * thickness / 2
    cz = (za + zb) / 2 - math.sin(angle) * thickness / 2
    return box("Slide%d" % k, [(X_MIN + X_MAX) / 2, cy, cz], [X_MAX - X_MIN, thickness, length + 0.6],
               COLOURS["slide"], rotation=[math.degrees(angle), 0, 0])


def slide_trim(k, last):
    """What makes a slide read as a ramp: a rail along each side and a darker stripe down each
    lane. Looks only: outside the navigation mesh, without colliders."""
    za, ya = z_end(k, last), top(k)
    zb, yb = z_start(k + 1), top(k + 1)
    length = math.hypot(zb - za, ya - yb)
    rotation = [math.degrees(math.atan2(ya - yb, zb - za)), 0, 0]
    mid_y, mid_z = (ya + yb) / 2, (za + zb) / 2
    out = []
    for side, x in (("L", X_MIN + 0.3), ("R", X_MAX - 0.3)):
        out.append(box("Slide%dRail%s" % (k, side), [x, mid_y + 0.6, mid_z], [0.6, 1.2, length + 0.6],
                       COLOURS["rail"], solid=False, rotation=rotation))
    for name, x in (("Player", X_PLAYER), ("Rival1", X_RIVAL1), ("Rival2", X_RIVAL2)):
        out.append(box("Slide%dLane%s" % (k, name), [x, mid_y + 0.03, mid_z], [2.4, 0.05, length],
                       COLOURS["slide_lane"], solid=False, rotation=rotation))
    return out


def yellows(k):
    """The player's heels on platform k: a zig-zag across her lane."""
    out = []
    xs = [X_PLAYER - 7, X_PLAYER - 2.5, X_PLAYER + 2.5, X_PLAYER + 7]
    for i in range(YELLOWS_PER_PLATFORM):
        row, col = divmod(i, 4)
        x = xs[col] if row % 2 == 0 else xs[3 - col]
        out.append(pickup("Heel%d" % (i + 1), "Yellow", [x, top(k), z_start(k) + 9 + row * 6.5],
                          COLOURS["yellow"], 1.5))
    return out


def heel_points(count, heels):
    """Which of `count` route points carry a heel: spread evenly, the last one included (and
    the first, for more than one); all of them for as many heels as points or more."""
    if heels >= count:
        return set(range(count))
    if heels == 1:
        return {count - 1}
    return {round(i * (count - 1) / (heels - 1)) for i in range(heels)}


def route(k, count, heels, lane_x, tag, colour, first_index, last_route_platform):
    """A rival's route on platform k: a gentle S across her lane, straight into her gate, with
    `heels` heels on it. More heels than route points: the extra ones lie half-way between route
    points, on her way. On her last route platform the final pickup only triggers close by, so
    she has moved her route index past it before she takes it. Returns the route points and the
    extra heels."""
    z0, z1 = z_start(k) + 6, z_start(k) + PLATFORM_LENGTH - 4
    with_heel = heel_points(count, heels)
    pts, at = [], []
    for i in range(count):
        z = z0 + (z1 - z0) * i / (count - 1)
        x = lane_x + (RIVAL_SWAY * math.sin(i * 0.9) if i < count - 3 else 0)
        name = "P%d" % (first_index + i + 1)
        at.append([round(x, 3), top(k), z])
        if i not in with_heel:
            pts.append(point(name, at[-1]))
            continue
        reach = 1.5 if (last_route_platform and i == count - 1) else 6.5
        pts.append(pickup(name, tag, at[-1], colour, reach))
    extra = []
    for j in range(heels - count):
        a, b = at[2 * j + 1], at[2 * j + 2]
        mid = [round((a[n] + b[n]) / 2, 3) for n in range(3)]
        extra.append(pickup("Extra%d_%d" % (k, j + 1), tag, mid, colour, 6.5))
    return pts, extra


def rival_points(prefix, lane_x, slides, last):
    """Slide start and end points of one rival, at her feet: starts at her gates, ends just
    down each slide."""
    starts = [point("%sSlide%dStart" % (prefix, k), [lane_x, top(k) + 0.3, z_end(k, last) + 0.5])
              for k in range(1, slides + 1)]
    ends = [point("%sSlide%dEnd" % (prefix, k), [lane_x, top(k + 1) + 0.3, z_start(k + 1) + 2])
            for k in range(1, slides + 1)]
    return starts, ends


def finish_line(y, z):
    """The finish: a chequered band across the course under an arch. Looks only (the race
    counts the finish by its trigger)."""
    squares, width, count = [], X_MAX - X_MIN, 28
    for i in range(count):
        for row in range(2):
            colour = COLOURS["finish"] if (i + row) % 2 == 0 else COLOURS["finish_dark"]
            squares.append(box("Square%d_%d" % (i, row), [X_MIN + width * (i + 0.5) / count, y + 0.02,
                                                          z - 0.5 + row],
                               [width / count, 0.05, 1], colour, solid=False))
    # High enough that the lowered camera of the level's end sees her dance under it.
    arch = [box("PostL", [X_MIN + 0.5, y + 5, z], [0.6, 10, 0.6], COLOURS["stage_edge"], solid=False),
            box("PostR", [X_MAX - 0.5, y + 5, z], [0.6, 10, 0.6], COLOURS["stage_edge"], solid=False),
            box("Banner", [(X_MIN + X_MAX) / 2, y + 10.2, z], [width, 0.8, 0.3], COLOURS["stage"], solid=False)]
    return {"name": "FinishLine", "children": squares + arch}


def scene(n, p):
    slides = p["slides"]
    COURSE["slides"] = slides
    last = slides + 1                      # the stage platform
    sp = "Course/SlidePoints/"

    # Platforms, slides and walls are baked into the navigation mesh: the rivals walk on it.
    ground = []
    for k in range(1, last + 1):
        ground += platform_row(k, last)
        if k < last:
            ground.append(slide(k, last))

    trim = []
    for k in range(1, last):
        trim += slide_trim(k, last)

    player_points, sparks = [], []
    for k in range(1, slides + 1):
        player_points += [point("Slide%dStart" % k, [X_PLAYER, top(k) + 1, z_end(k, last) + 1.059]),
                          point("Slide%dEnd" % k, [X_PLAYER, top(k + 1) + 0.2, z_start(k + 1) + 2])]
        for side, dx in (("L", -1.2), ("R", 1.2)):
            sparks += [point("Spark%d%sStart" % (k, side), [X_PLAYER + dx, top(k) + 0.1, z_end(k, last)]),
                       point("Spark%d%sEnd" % (k, side), [X_PLAYER + dx, top(k + 1) + 0.1, z_start(k + 1) + 2])]
    # The first gate puts the player at this fixed spot on the first slide.
    player_points[0]["position"] = [-110.6, -8.32, 61.059]
    r1_starts, r1_ends = rival_points("Rival1", X_RIVAL1, slides, last)
    r2_starts, r2_ends = rival_points("Rival2", X_RIVAL2, slides, last)

    doors, rival1_doors, rival2_doors = [], [], []
    player_gates, rival1_gates, rival2_gates = [], [], []
    for k in range(1, slides + 1):
        z, y = z_end(k, last) - 0.15, top(k)
        doors += gate_pair("Door%d" % k, X_PLAYER, PLAYER_GAP, z, y, COLOURS["door"])
        rival1_doors += gate_pair("Rival1Door%d" % k, X_RIVAL1, RIVAL_GAP, z, y, COLOURS["rival_door"])
        rival2_doors += gate_pair("Rival2Door%d" % k, X_RIVAL2, RIVAL_GAP, z, y, COLOURS["rival_door"])
        # Gates 1 and 2 are switched on by the race when they unlock; the third waits on the
        # far side of its doors from the start.
        gate_z = z_end(k, last) + 1.5 if k == 3 else z_end(k, last) - 2.5
        player_gates.append(trigger("Gate%dTrigger" % k, "Gate", [X_PLAYER, top(k) + 4, gate_z],
                                    [6, TALL, 2], active=(k == 3)))
        rival1_gates.append(trigger("Rival1Gate%d" % k, "AIGate", [X_RIVAL1, top(k) + 4, z_end(k, last) - 1.5],
                                    [3, TALL, 1], active=False))
        rival2_gates.append(trigger("Rival2Gate%d" % k, "AIGate", [X_RIVAL2, top(k) + 4, z_end(k, last) - 1.5],
                                    [3, TALL, 1], active=False))

    yellow_groups = []
    for k in range(1, slides + 1):
        group = {"name": "Platform%dPickups" % k, "children": yellows(k)}
        if k == 2:
            group["active"] = False      # switched on as she enters the first gate
        yellow_groups.append(group)

    r1_route, r2_route, r1_extra, r2_extra = [], [], [], []
    for k in range(1, slides + 1):
        heels = RIVAL_HEELS_PER_PLATFORM[slides][k - 1]
        pts, extra = route(k, RIVAL1_PER_PLATFORM, heels, X_RIVAL1, "Purple", COLOURS["purple"],
                           len(r1_route), k == slides)
        r1_route, r1_extra = r1_route + pts, r1_extra + extra
        pts, extra = route(k, RIVAL2_PER_PLATFORM, heels, X_RIVAL2, "Pink", COLOURS["pink"],
                           len(r2_route), k == slides)
        r2_route, r2_extra = r2_route + pts, r2_extra + extra

    zs = z_start(last)
    z_stage = z_end(last, last) - 5
    course = [
        {"name": "Ground", "components": {"NavigationStatic": {}}, "children": ground},
        {"name": "Doors", "children": doors + rival1_doors + rival2_doors},
        {"name": "SlideTrim", "children": trim},
        *yellow_groups,
        {"name": "Rival1Route", "children": r1_route + r1_extra},
        {"name": "Rival2Route", "children": r2_route + r2_extra},
        *player_gates, *rival1_gates, *rival2_gates,
        {"name": "SlidePoints", "children": player_points + sparks + r1_starts + r1_ends + r2_starts + r2_ends},
        {"name": "Spark1", "active": False, "components": {"ParticleSystem": {
            "startColor": COLOURS["spark"], "startSize": 0.3, "rate": 40}}},
        {"name": "Spark2", "active": False, "components": {"ParticleSystem": {
            "startColor": COLOURS["spark"], "startSize": 0.3, "rate": 40}}},
        dict(name="FinalTrigger", tag="FinalTrigger", position=[(X_MIN + X_MAX) / 2, top(last) + 4, z_stage - 7],
             components={"BoxCollider": {"isTrigger": True, "size": [X_MAX - X_MIN, TALL, 2]}}),
        finish_line(top(last), z_stage - 7),
        trigger("Stage", "Stage", [(X_MIN + X_MAX) / 2, top(last) + 4, z_stage], [26, TALL, 5]),
        box("StageFloor", [(X_MIN + X_MAX) / 2, top(last) + 0.25, z_stage], [26, 0.5, 5], COLOURS["stage"],
            solid=False),
        box("StageEdge", [(X_MIN + X_MAX) / 2, top(last) + 0.3, z_stage - 2.6], [26.4, 0.6, 0.3],
            COLOURS["stage_edge"], solid=False),
        point("PlayerStageSpot", [X_PLAYER, top(last) + 0.2, z_stage]),
        point("Rival1StageSpot", [X_PLAYER + 6, top(last) + 0.2, z_stage]),
        point("Rival2StageSpot", [X_PLAYER - 6, top(last) + 0.2, z_stage]),
        point("HeelsHeap", [X_RIVAL1, top(1), z_start(1) + 3]),
        *[point("Gate%dLabelSpot" % k, [X_PLAYER, top(k) + 1.5, z_end(k, last) - 0.4]) for k in range(1, slides + 1)],
    ]
    assert zs < z_stage

    def spark_path(i, side):
        return sp + "Spark%d%sStart" % (i, side), sp + "Spark%d%sEnd" % (i, side)

    spark_fields = {}
    names = [("ParticleStartPos", "ParticleEndPos", 1, "L"), ("ParticleStartPos2", "ParticleEndPos2", 1, "R"),
             ("ParticleStartPos3", "ParticleEndPos3", 2, "L"), ("ParticleStartPos4", "ParticleEndPos4", 2, "R"),
             ("ParticleStartPos5", "ParticleEndPos5", 3, "L"), ("ParticleStartPos6", "ParticleEndPos6", 3, "R")]
    for start_field, end_field, k, side in names:
        if k <= slides:
            spark_fields[start_field], spark_fields[end_field] = spark_path(k, side)

    gm = {"Gates": ["Course/Doors/Door%d%s" % (k, s) for k in range(1, slides + 1) for s in "LR"],
          "Trigger_Gate": "Course/Gate1Trigger", "Trigger_Gate2": "Course/Gate2Trigger",
          "ShoesGroup2": "Course/Platform2Pickups", "LevelComplete_Panel": "Canvas/LevelComplete_Panel",
          "LevelFialed_Panel": "Canvas/LevelFialed_Panel", "DefaultCanvas": "Canvas/InPlay",
          "AI_HeelsChunk": "race/HeelsChunk", "AIHeelsPosition": "Course/HeelsHeap",
          "GatePercent": "Canvas/InPlay/Gate1Label", "GatePercent2": "Canvas/InPlay/Gate2Label",
          "GatePercent3": "Canvas/InPlay/Gate3Label", "Player": "Player", "CamHeightText": "Canvas/InPlay/CamHeight",
          "AI1": "Rival1Holder/Rival1", "AI2": "Rival2Holder/Rival2", "cam": "Main Camera"}
    # Each label reads 100% on the heel that opens its gate.
    label_values = [gate_label_values(p["heels_to_collect"] + 1)] + \
        [gate_label_values(PLAYER_LATER_GATE_HEELS)] * 2
    for k, (per_heel, start) in enumerate(label_values, 1):
        suffix = "" if k == 1 else str(k)
        gm["HeelValue" + suffix] = per_heel
        if start and k <= slides:
            gm["GateValue" + suffix] = start
    if slides == 3:
        # The third gate's count runs while the gate-exit count is 4: two exits per earlier gate
        # on this course's triggers would be needed otherwise.
        gm["GateNumber"] = 2

    def shoe(name, x, y, stretch, height):
        """A heel whose y-scale the race grows and wears, under a foot of the model. Its visible
        block hangs from the shoe's origin (the sole of the foot) and is `stretch` times its
        y-scale tall: with `stretch` = body lift per heel over heel growth per heel, the block
        reaches from under the lifted body to the ground."""
        return {"name": name, "position": [x, y, 0.05], "scale": [0.2, height, 0.32],
                "children": [{"name": "Heel", "position": [0, -stretch / 2, 0], "scale": [1, stretch, 1],
                              "components": looks("Shoe", COLOURS["shoe"])}]}

    thresholds = rival_thresholds(slides)

    def rival(index, lane_x, colour, per_platform, starts, ends, gates, doors_, extra, heels):
        name = "Rival%d" % index
        holder = name + "Holder"
        stage_spot = "Course/%sStageSpot" % name
        fields = {
            "WayPoints": ["Course/%sRoute/P%d" % (name, i + 1) for i in range(per_platform * slides)],
            "Shoe1": "%s/%s/Body/Shoe1" % (holder, name), "Shoe2": "%s/%s/Body/Shoe2" % (holder, name),
            "Gates": ["Course/Doors/%s" % d["name"] for d in doors_],
            "AI_Girl": holder,
            "TirggerGates": ["Course/%s" % g["name"] for g in gates],
            "TargetPositionsAI": [sp + e["name"] for e in ends],
            "Speed": p["speed"],
            "StartSlide_AI": [sp + s["name"] for s in starts],
            "ik_AI": "%s/%s" % (holder, name),
            "WiningPoint_AI": stage_spot,
            "HeelsToCollect1": thresholds[0],
            "HeelsToCollect2": thresholds[1],
            "HeelsToCollect3": thresholds[2],
            "TwoSlidesLevel": slides == 2, "ThreeSlidesLevel": slides == 3,
            # She rides her whole first slide at the slide speed, beside the player, before her
            # agent takes her on; the second of a three-slide course she runs down at her
            # walking speed; the last, long one carries her at the slide speed (the slack that
            # leaves the race to a player who keeps going).
            "NavMeshActiveTime1": rival_first_slide_time(p["speed"]), "NavMeshActiveTime2": 0.5,
            "NavMeshActiveTime3": 0,
            "SecondPlatIndex": per_platform, "ThirdPlatIndex": 2 * per_platform,
            "FinalPosDistance": 3,
        }
        fields.update(extra)
        anim_params = [{"name": n, "type": "bool"} for n in ["Fell Down", "Idle", "Dancing"]]
        anim_params.append({"name": "Speed", "type": "float"})
        body = {"name": name, "tag": "Ai_Girl" if index == 1 else "Ai_Girl2",
                "position": [lane_x, top(1), z_start(1) + 5],
                "components": {
                    "CapsuleCollider": {"isTrigger": True, "radius": 0.5, "height": 2, "center": [0, 1, 0]},
                    "Rigidbody": {"isKinematic": True, "useGravity": False},
                    "NavMeshAgent": {"speed": p["agent%d" % index], "acceleration": 20, "angularSpeed": 360},
                    "Animator": {"parameters": anim_params},
                    "FullBodyBipedIK": {"IKPositionWeight": 0},
                    ("AI_Controller" if index == 1 else "Ai_Controller2"): fields},
                # The model's soles, where her shoes hang, are 0.2 above her feet, as tall as
                # her heels at the start.
                "children": [{"name": "Body", "position": [0, 0.9, 0],
                              "components": character_looks(name, colour),
                              "children": [shoe("Shoe1", -0.2, -0.7, *heels),
                                           shoe("Shoe2", 0.2, -0.7, *heels)]}]}
        if index == 2:
            # Her holder sits at its fixed spot; her own place is the offset from it.
            world = body["position"]
            body["position"] = [round(world[i] - RIVAL2_HOLDER[i], 3) for i in range(3)]
            body["children"] += [point("DropShoesPos1", [-0.25, 0.1, -0.6]), point("DropShoesPos2", [0.25, 0.1, -0.6])]
            return {"name": holder, "position": RIVAL2_HOLDER, "children": [body]}
        return {"name": holder, "children": [body]}

    rival2_extra = {"AI_Holder": "Rival2Holder",
                    "DropableShoes": ["race/DroppedHeel", "race/DroppedHeel"],
                    "DropShoesPos1": "Rival2Holder/Rival2/DropShoesPos1",
                    "DropShoesPos2": "Rival2Holder/Rival2/DropShoesPos2",
                    "ShoesIncValue": 0.01}

    def button(label, comp, op, target, anchor, size, position=(0, 0)):
        return {"Button": {"anchor": anchor, "position": list(position), "size": size, "label": label,
                           "onClick": [{"target": target, "component": comp, "operation": op}]}}

    def text(anchor, t, size=(200, 70), font=40, colour=(1, 1, 1, 1), position=(0, 0)):
        return {"Text": {"anchor": anchor, "position": list(position), "size": list(size), "fontSize": font,
                         "text": t, "color": list(colour), "alignment": "center"}}

    def panel(name, title, colour, btn):
        return {"name": name, "active": False,
                "components": {"Image": {"anchor": [0.5, 0.5], "size": [1080, 1920], "color": colour}},
                "children": [{"name": "Title", "components": text([0.5, 0.62], title, (900, 160), 96)},
                             {"name": btn[0], "components": btn[1]}]}

    def gate_label(k):
        """The gate's percentage, drawn over the gate; a course without gate k hides it."""
        start = label_values[k - 1][1]
        label = text([0.3 + 0.2 * (k - 1), 0.93], "%d%%" % start, font=56, colour=(1, 0.9, 0.3, 1))
        obj = {"name": "Gate%dLabel" % k, "components": label}
        if k <= slides:
            label["Text"]["follow"] = "Course/Gate%dLabelSpot" % k
        else:
            obj["active"] = False
        return obj
    # Her pivot is at her feet: her agent holds it on the ground plus the lift of her heels.
    player = {"name": "Player", "tag": "Player", "position": [X_PLAYER, top(1), z_start(1) + 3],
              "components": {
                  "CharacterController": {"radius": 0.5, "height": 2, "center": [0, 1, 0]},
                  "NavMeshAgent": {"speed": 6},
                  "CharacterMovements": {"joystick": "Canvas/InPlay/Joystick", "AllowMove": True, "WalkSpeed": 8},
                  "Shoes_Controller": {"Shoe1": "Player/Model/Shoe1", "Shoe2": "Player/Model/Shoe2", "Pa": "Player",
                                       "ik": "Player", "ShoeIncValue": 0.05,
                                       "HeelsToCollect": p["heels_to_collect"]},
                  "PlayerAI_Controller": dict({
                      "slideTargets": [{}] + [{"startPoint": sp + "Slide%dStart" % k, "endPoint": sp + "Slide%dEnd" % k}
                                              for k in range(1, slides + 1)],
                      "Speed": 0.5, "movementCurve": [[0, 0], [0.9, 1], [1, 1]],
                      "SparkParticles1": "Course/Spark1", "SparkParticles2": "Course/Spark2",
                      "StagePosition": "Course/PlayerStageSpot"}, **spark_fields),
                  "FullBodyBipedIK": {"IKPositionWeight": 0}},
              "children": [{"name": "Model", "position": [0, 1, 0], "components": dict({"Animator": {"parameters": [
                  {"name": "Speed", "type": "float"}, {"name": "Falling", "type": "bool"},
                  {"name": "Dancing", "type": "bool"}]}}, **character_looks("Player", COLOURS["player"])),
                  # 0.15 of lift per heel over 0.05 of heel: the block is 3 times the heel's scale.
                  "children": [shoe("Shoe1", -0.2, -0.7, 3, 0.1), shoe("Shoe2", 0.2, -0.7, 3, 0.1)]}]}

    # The start button, low under the player, starts the race, hides itself and brings up the
    # joystick (hidden until then: it steers nothing before the start).
    start_button = {"name": "StartButton", "components": dict(
        button("Start", "GameManager", "StartAction", "GameManager", [0.5, 0.12], [460, 160]),
        ActiveToggle={})}
    start_button["components"]["Button"]["onClick"] += [
        {"target": "Canvas/StartButton", "component": "ActiveToggle", "operation": "Hide"},
        {"target": "Canvas/InPlay/Joystick", "component": "ActiveToggle", "operation": "Show"}]

    objs = [
        {"name": "Directional Light", "rotation": [50, -30, 0],
         "components": {"Light": {"color": [1, 0.96, 0.84], "intensity": 1}}},
        {"name": "Race", "components": {"Game_Manager": gm}},
        {"name": "GameManager", "components": {"GameManager": {"spawnAllowed": False},
                                                "AppConstants": CAMERA_FRAMING}},
        player,
        rival(1, X_RIVAL1, COLOURS["rival1"], RIVAL1_PER_PLATFORM, r1_starts, r1_ends, rival1_gates,
              rival1_doors, {"ShoesIncValue": 0.01}, RIVAL1_HEELS),
        rival(2, X_RIVAL2, COLOURS["rival2"], RIVAL2_PER_PLATFORM, r2_starts, r2_ends, rival2_gates,
              rival2_doors, rival2_extra, RIVAL2_HEELS),
        {"name": "Course", "children": course},
        {"name": "Main Camera", "tag": "MainCamera",
         "components": {"Camera": {"fieldOfView": CAMERA_VIEW}, "ARPGCameraController": {
             "target": "Player", "targetHeight": CAMERA_HEIGHT,
             "startingDistance": CAMERA_FRAMING["DistanceMin"], "camXAngle": CAMERA_FRAMING["xAngleMax"]}}},
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
            start_button,
            {"name": "InPlay", "children": [
                {"name": "Joystick", "active": False, "components": {
                    "Joystick": {"anchor": [0.5, 0.15], "size": [400, 400], "deadZone": 0.05},
                    "ActiveToggle": {}}},
                *[gate_label(k) for k in (1, 2, 3)],
                {"name": "CamHeight", "components": text([0.88, 0.86], "", (160, 60), 36)},
                {"name": "ZoomOut", "components": button("-", "Game_Manager", "CameraZoomOut", "Race",
                                                         [0.88, 0.8], [110, 110])},
                {"name": "ZoomIn", "components": button("+", "Game_Manager", "CameraZoomIN", "Race",
                                                        [0.88, 0.92], [110, 110])},
                {"name": "ZoomCaption", "components": text([0.88, 0.755], "camera", (220, 50), 32,
                                                          (1, 1, 1, 0.85))}]},
            # Outside the play UI, which the finish puts away: the level stays named until the
            # panel comes up.
            {"name": "Level", "components": text([0.2, 0.965], "Level %d" % n, (360, 70), 44)},
            panel("LevelComplete_Panel", "Level Complete!", [0.2, 0.6, 0.35, 0.75],
                  ("NextButton", button("Next", "Game_Manager", "NextLevel", "Race", [0.5, 0.4], [460, 160]))),
            panel("LevelFialed_Panel", "Level Failed", [0.6, 0.15, 0.2, 0.75],
                  ("RetryButton", button("Retry", "Game_Manager", "ResetLevel", "Race", [0.5, 0.4], [460, 160])))]},
    ]
    return {"objects": objs}


if __name__ == "__main__":
    n = int(sys.argv[1])
    print(json.dumps(scene(n, LEVELS[n]), indent=1))
