#!/usr/bin/env python3
"""Writes the stage templates of content/Stage from the layouts below: the shared scenery
of a stage (defeat board, success goal, walls, gravity source, picking plane, framing) and
each stage's objects, start points and answers. The objects stand in the template in the
answer pose, their heights derived from the objects' sizes (an object rests on the top of
what it stands on), so nothing here is placed by eye; play starts them from the start
points. The answers only name their objects: `poise --bake-all` (or `--bake-stage ID`)
measures the pose into them and renders the answer pictures, so run it after this.

    python3 scripts/stage_content.py content && build/poise --bake-all

Stage conventions (every stage template follows them):
- everything stands on the stage plane z = STAGE_Z, behind the scene's puzzle set (which
  sits at z = 0 with its own floor, walls and picking plane), so the two never meet;
- the stage carries its own picking plane on the "PickingPlane" layer at that depth,
  covering the play area between the walls up to PICKING_TOP, so an object is dragged only
  inside it and never under the screen's top widgets;
- BalancingStageFraming on the root names the region the camera must show (centre and
  size at the stage plane) and the field of view; the camera goes back when the stage goes;
- the defeat board is the ground (top at y = 0), the success goal a narrow post on it; both
  are frozen bodies, passed through during play and solid in the finish shows;
- objects drop from start points above the play area and settle in the air (at about
  y = 3 to 4.5 from a start at y = 10); the post's top stays below that;
- answers are arrangements balanced on the post: in the success show rotations are frozen
  and everything lands where it falls, in the defeat show what is not balanced topples.
"""
import json
import math
import os
import re
import sys

STAGE_Z = 30
GROUND_TOP = 0.0
# The success goal is a narrow post: a finish show's objects fall straight down onto it (or
# onto each other), and in the defeat show, freed after their rocking, what does not stand
# balanced on it topples off and breaks on whatever it meets next.
POST_TOP = 2.0
POST_PLATE = (1.0, 0.3, 2.0)
POST_STEM = (0.4, 2.0)  # width, depth
WALL_X = 4.6
WALL = (0.4, 12, 2.4)
# Objects are dragged no higher than this: above it the in-game screen's answer panel and
# top bar cover the view, and an object hidden under them could not be grabbed again.
PICKING_TOP = 8.0
FRAME_CENTRE = (0, 5.6, STAGE_Z)
FRAME_SIZE = (10, 17.8)  # width x height that must stay in view (the play area and a margin)
FIELD_OF_VIEW = 60

# Object library: template and size of its main model (w, h).
LIBRARY = {
    "Box": ("Objects/Box", (1.6, 1.6)),
    "Plank": ("Objects/Plank", (4.0, 0.45)),
}

FROZEN = {"FreezePositionX": True, "FreezePositionY": True, "FreezePositionZ": True,
          "FreezeRotationX": True, "FreezeRotationY": True, "FreezeRotationZ": True}


def r(v, digits=4):
    return round(v + 0.0, digits)


def at(x, y):
    return [r(x), r(y), STAGE_Z]


def checker(name, ident, centre, size, colour, children=(), shadows=True):
    mesh = {"type": "MeshRenderer", "Shape": "Box", "Size": list(size), "Color": colour}
    if not shadows:
        mesh["CastShadows"] = False
    return {"name": name, "id": ident, "position": at(*centre),
            "components": [{"type": "PhysicsBody", **FROZEN}, {"type": "BoxCollider", "Size": list(size)}, mesh,
                           {"type": "BalancingStageGoalChecker", "_rigidbody": ident}],
            "children": list(children)}


def post_stem():
    """The post's stem, one collider more of the goal's body (passed through during play).
    Its collider stops short of the ground: the goal touching the defeat board would end
    every finish show in defeat."""
    height = POST_TOP - POST_PLATE[1] - GROUND_TOP
    gap = 0.05
    return {"name": "Stem", "position": [0, r(-POST_PLATE[1] / 2 - height / 2), 0],
            "components": [{"type": "BoxCollider", "Size": [POST_STEM[0], r(height - gap), POST_STEM[1]],
                            "Center": [0, r(gap / 2), 0]},
                           {"type": "MeshRenderer", "Shape": "Box", "Size": [POST_STEM[0], r(height), POST_STEM[1]],
                            "Color": "#2F475C"}]}


def wall(name, ident, x):
    return {"name": name, "id": ident, "position": at(x, WALL[1] / 2),
            "components": [{"type": "BoxCollider", "Size": list(WALL)},
                           {"type": "MeshRenderer", "Shape": "Box", "Size": list(WALL), "Color": "#FFFFFF66",
                            "CastShadows": False}]}


def scenery():
    inner = 2 * WALL_X - WALL[0]
    return [
        checker("DefeatBoard", "board", (0, GROUND_TOP - 0.5), (24, 1, 6), "#B8A68C", shadows=False),
        checker("SuccessGoal", "goal", (0, POST_TOP - POST_PLATE[1] / 2), POST_PLATE, "#3E5C76",
                children=[post_stem()]),
        wall("WallLeft", "wallL", -WALL_X),
        wall("WallRight", "wallR", WALL_X),
        # Holds the objects up while they are arranged; switched off at the finish.
        {"name": "GravitySource", "id": "gravity", "position": [0, 0, STAGE_Z], "children": [
            {"name": "Emitter", "position": [0, WALL[1] + 0.2, 1.1],
             "components": [{"type": "MeshRenderer", "Shape": "Box", "Size": [2 * WALL_X + WALL[0], 0.4, 0.5],
                             "Color": "#5E81AC", "CastShadows": False}]},
            {"name": "Field", "position": [0, WALL[1] / 2 + 0.1, 1.4],
             "components": [{"type": "MeshRenderer", "Shape": "Box", "Size": [inner, WALL[1] - 0.2, 0.05],
                             "Color": "#8FB8DE40", "CastShadows": False}]}]},
        {"name": "PickingPlane", "layer": "PickingPlane", "position": at(0, PICKING_TOP / 2),
         "components": [{"type": "BoxCollider", "Size": [inner, PICKING_TOP, 0.01]}]},
    ]


def stage(ident, objects, answers):
    """objects: (kind, name, id, start (x, y), answer pose (x, y, z angle));
    answers: records naming object ids."""
    children = scenery()
    for i, (_, _, _, (x, y), _) in enumerate(objects):
        children.append({"name": f"Start{i}", "id": f"start{i}", "position": at(x, y)})
    for kind, name, oid, _, (x, y, rot_z) in objects:
        placed = {"template": LIBRARY[kind][0], "name": name, "id": oid, "position": at(x, y)}
        if rot_z:
            placed["rotation"] = [0, 0, rot_z]
        children.append(placed)
    return {
        "name": f"Stage_{ident}",
        "components": [
            {"type": "BalancingStage", "_id": ident, "_variableGravitySource": "gravity",
             "_balancingObjects": [o[2] for o in objects], "_answers": answers, "_walls": ["wallL", "wallR"],
             "_startPoints": [f"start{i}" for i in range(len(objects))],
             "_successGoal": "goal", "_defeatBoard": "board"},
            {"type": "BalancingStageFraming", "_frameCenter": list(FRAME_CENTRE), "_frameSize": list(FRAME_SIZE),
             "_fieldOfView": FIELD_OF_VIEW}],
        "children": children,
    }


def answer(index, oid, kind_id, link=None):
    """link: (linked object id, its kind id). The measured fields are the bake's."""
    a = {"AnswerIndex": index, "Balancingobject": oid, "BalancingObjectId": kind_id}
    if link:
        a.update({"LinkedBalancingObject": link[0], "LinkedBalancingObjectId": link[1]})
    return a


def stages():
    box_w, box_h = LIBRARY["Box"][1]
    plank_h = LIBRARY["Plank"][1][1]
    # 900: one box, to stand on a corner on the post.
    corner_up = POST_TOP + box_w / math.sqrt(2)
    s900 = stage(900, [("Box", "Box", "box", (0, 10), (0, corner_up, 45))],
                 [answer(0, "box", 1)])
    # 901: a plank across the post with two interchangeable boxes (one id) on its ends; the
    # left box's answer links the plank below it.
    plank = (0, POST_TOP + plank_h / 2)
    box_y = POST_TOP + plank_h + box_h / 2
    s901 = stage(901, [("Box", "BoxLeft", "boxL", (-3.3, 10), (-1.2, box_y, 0)),
                       ("Box", "BoxRight", "boxR", (3.3, 10), (1.2, box_y, 0)),
                       ("Plank", "Plank", "plank", (0, 11), (plank[0], plank[1], 0))],
                 [answer(0, "boxL", 1, link=("plank", 2)),
                  answer(1, "boxR", 1),
                  answer(2, "plank", 2)])
    return [s900, s901]


def dumps(doc):
    """The content tools' canonical form (bake/CanonicalJson.h): one space of indent per
    level, arrays of plain values on one line."""
    text = json.dumps(doc, ensure_ascii=False, indent=1)
    return re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)


def main(content):
    os.makedirs(os.path.join(content, "Stage"), exist_ok=True)
    for t in stages():
        with open(os.path.join(content, "Stage", t["name"] + ".json"), "w", encoding="utf-8") as f:
            f.write(dumps(t) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
