#!/usr/bin/env python3
"""Writes the stage templates of content/Stage and the stage list of Settings/StageSettings
from the layouts below: the scenery of each stage (defeat board, success goal, walls,
gravity source, picking plane, framing), its objects, start points and answers.

    python3 scripts/stage_content.py content && build/poise --bake-all

Each object stands in the template in its answer pose, and the answers name only which
object they are for and which object they link to: `poise --bake-stage ID` (or
`--bake-all`) measures the answer numbers from that pose and renders the answer picture.
The poses are not placed by eye either: each object is dropped, straight down and unturned
as the success show drops it, onto the post and the objects placed before it, so the
arrangement rests where the finish will let it fall.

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
- objects start from their start points (place and Z angle) and settle in the air; the
  post's top stays below where they settle;
- answers are arrangements on the post: in the success show rotations are frozen and
  everything lands where it falls, in the defeat show what is not balanced topples.
"""
import json
import math
import os
import random
import re
import sys

STAGE_Z = 30
GROUND_TOP = 0.0
# Objects are dragged no higher than this: above it the in-game screen's answer panel and
# top bar cover the view, and an object hidden under them could not be grabbed again.
PICKING_TOP = 8.0
FRAME_CENTRE = (0, 5.6, STAGE_Z)
FRAME_SIZE = (10, 17.8)  # width x height that must stay in view (the play area and a margin)
FIELD_OF_VIEW = 60
WALL_THICKNESS = 0.4
WALL_DEPTH = 2.4
WALL_CLEARANCE = 0.03
PLINTH = "#9C8E7C"
PLINTH_FOOT = "#847767"
POST_DEPTH = 2.0
POST_STEM_WIDTH = 0.4
POST_PLATE_HEIGHT = 0.3

FROZEN = {"FreezePositionX": True, "FreezePositionY": True, "FreezePositionZ": True,
          "FreezeRotationX": True, "FreezeRotationY": True, "FreezeRotationZ": True}


# --- Shapes ---------------------------------------------------------------------------
# The outline of each library object in its main model's XY plane (convex pieces), as its
# colliders have it; the drop below rests objects on these.

def rect(cx, cy, w, h, deg=0.0):
    pts = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    return [(cx + x, cy + y) for x, y in turn(pts, deg)]


def turn(points, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [(x * c - y * s, x * s + y * c) for x, y in points]


def cylinder_outline(radius, segments=24):
    # The cylinder mesh's ring, its axis turned onto Z: vertices every 360/segments degrees.
    return [(radius * math.cos(2 * math.pi * k / segments), -radius * math.sin(2 * math.pi * k / segments))
            for k in range(segments)]


# Object library: template, kind id, outline pieces, main colour (for the listing below).
LIBRARY = {
    "Box": ("Objects/Box", 1, [rect(0, 0, 1.6, 1.6)]),
    "Plank": ("Objects/Plank", 2, [rect(0, 0, 4.0, 0.45)]),
    "Cylinder": ("Objects/Cylinder", 3, [cylinder_outline(0.8)]),
    "Wedge": ("Objects/Wedge", 4, [[(-1.2, -0.7), (1.2, -0.7), (0, 0.7)]]),
    "LShape": ("Objects/LShape", 5, [rect(0, -0.85, 2.4, 0.7), rect(-0.85, 0.35, 0.7, 1.7)]),
    # The jointed object's arm hangs from the root's right end as the template holds it.
    "Jointed": ("Objects/Jointed", 6, [rect(0, 0, 2.6, 0.5), rect(2.037, -0.516, 1.8, 0.5, -35)]),
}


# Kinds drawn by one mesh whole and one broken apart (Models/Main, Models/MainFracture).
ONE_MESH_KINDS = ("Box", "Plank", "Cylinder", "Wedge")


def placed(kind, x, y, deg):
    return [[(x + px, y + py) for px, py in turn(piece, deg)] for piece in LIBRARY[kind][2]]


def span(poly, x):
    """Lowest and highest y of a convex outline on the vertical line at x, or None."""
    ys = []
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if abs(x1 - x0) < 1e-12:
            if abs(x0 - x) < 1e-9:
                ys += [y0, y1]
            continue
        t = (x - x0) / (x1 - x0)
        if -1e-9 <= t <= 1 + 1e-9:
            ys.append(y0 + t * (y1 - y0))
    return (min(ys), max(ys)) if ys else None


def lift_over(moving, fixed):
    """How far up `moving` must go to rest on `fixed` when dropped straight down (None when
    they do not overlap across). Both envelopes are piecewise linear, so the tightest
    place is at a vertex of either."""
    lo = max(min(p[0] for p in moving), min(p[0] for p in fixed))
    hi = min(max(p[0] for p in moving), max(p[0] for p in fixed))
    if hi - lo <= 1e-6:
        return None
    best = None
    for x in sorted({lo, hi} | {p[0] for p in moving + fixed if lo <= p[0] <= hi}):
        a, b = span(moving, x), span(fixed, x)
        if a and b:
            need = b[1] - a[0]
            best = need if best is None else max(best, need)
    return best


def rest_height(kind, x, deg, supports):
    """The height at which the object, at x and turned `deg`, comes to rest on the highest
    of `supports` below it (outlines in world XY), dropped from above."""
    best = None
    for piece in placed(kind, x, 0, deg):
        for s in supports:
            need = lift_over(piece, s)
            if need is not None:
                best = need if best is None else max(best, need)
    return best


# --- Scenery --------------------------------------------------------------------------

def r(v, digits=4):
    return round(v + 0.0, digits)


def at(x, y):
    return [r(x), r(y), STAGE_Z]


class Look:
    """What varies from stage to stage around the objects."""

    def __init__(self, walls=(-4.6, 4.6), wall_height=12, post_width=1.0, post_top=2.0,
                 board="#B8A68C", post="#3E5C76", stem="#2F475C", wall="#FFFFFF66", field="#8FB8DE40",
                 emitter="#5E81AC"):
        self.walls, self.wall_height = walls, wall_height
        self.post_width, self.post_top = post_width, post_top
        self.board, self.post, self.stem, self.wall, self.field, self.emitter = board, post, stem, wall, field, emitter

    def plate(self):
        w = self.post_width
        return rect(0, self.post_top - POST_PLATE_HEIGHT / 2, w, POST_PLATE_HEIGHT)


def checker(name, ident, centre, size, colour, children=(), shadows=True):
    mesh = {"type": "MeshRenderer", "Shape": "Box", "Size": [r(v) for v in size], "Color": colour}
    if not shadows:
        mesh["CastShadows"] = False
    return {"name": name, "id": ident, "position": at(*centre),
            "components": [{"type": "PhysicsBody", **FROZEN},
                           {"type": "BoxCollider", "Size": [r(v) for v in size]}, mesh,
                           {"type": "BalancingStageGoalChecker", "_rigidbody": ident}],
            "children": list(children)}


def post_stem(look):
    """The post's stem, one collider more of the goal's body (passed through during play).
    Its collider stops short of the ground: the goal touching the defeat board would end
    every finish show in defeat."""
    height = look.post_top - POST_PLATE_HEIGHT - GROUND_TOP
    gap = 0.05
    return {"name": "Stem", "position": [0, r(-POST_PLATE_HEIGHT / 2 - height / 2), 0],
            "components": [{"type": "BoxCollider", "Size": [POST_STEM_WIDTH, r(height - gap), POST_DEPTH],
                            "Center": [0, r(gap / 2), 0]},
                           {"type": "MeshRenderer", "Shape": "Box", "Size": [POST_STEM_WIDTH, r(height), POST_DEPTH],
                            "Color": look.stem}]}


def wall(name, ident, x, look):
    size = [WALL_THICKNESS, look.wall_height, WALL_DEPTH]
    # The glass stands a hair clear of the board: a face level with the board's top would
    # flicker through it.
    glass = [WALL_THICKNESS, look.wall_height - 2 * WALL_CLEARANCE, WALL_DEPTH]
    return {"name": name, "id": ident, "position": at(x, look.wall_height / 2),
            "components": [{"type": "BoxCollider", "Size": size},
                           {"type": "MeshRenderer", "Shape": "Box", "Size": glass, "Color": look.wall,
                            "CastShadows": False}]}


def plinth():
    """What the board stands on, the same under every stage: a block and its foot, down to
    the scene's ground (content/Scenes/Ingame.json, "Place"). Only looks: no collider."""
    def block(name, y, size, colour):
        return {"name": name, "position": at(0, y),
                "components": [{"type": "MeshRenderer", "Shape": "Box", "Size": size, "Color": colour,
                                "CastShadows": False}]}
    return [block("Plinth", GROUND_TOP - 1 - 1.6, [21, 3.2, 5.2], PLINTH),
            block("PlinthFoot", GROUND_TOP - 4.0, [22.6, 0.5, 6.6], PLINTH_FOOT)]


def scenery(look):
    left, right = look.walls
    inner_left, inner_right = left + WALL_THICKNESS / 2, right - WALL_THICKNESS / 2
    inner, middle = inner_right - inner_left, (inner_left + inner_right) / 2
    return [
        checker("DefeatBoard", "board", (0, GROUND_TOP - 0.5), (24, 1, 6), look.board, shadows=False),
        checker("SuccessGoal", "goal", (0, look.post_top - POST_PLATE_HEIGHT / 2),
                (look.post_width, POST_PLATE_HEIGHT, POST_DEPTH), look.post, children=[post_stem(look)]),
        wall("WallLeft", "wallL", left, look),
        wall("WallRight", "wallR", right, look),
        # Holds the objects up while they are arranged; switched off at the finish.
        {"name": "GravitySource", "id": "gravity", "position": [0, 0, STAGE_Z], "children": [
            {"name": "Emitter", "position": [r((left + right) / 2), r(look.wall_height + 0.2), 1.1],
             "components": [{"type": "MeshRenderer", "Shape": "Box",
                             "Size": [r(right - left + WALL_THICKNESS), 0.4, 0.5],
                             "Color": look.emitter, "CastShadows": False}]},
            {"name": "Field", "position": [r(middle), r(look.wall_height / 2 + 0.1), 1.4],
             "components": [{"type": "MeshRenderer", "Shape": "Box",
                             "Size": [r(inner), r(look.wall_height - 0.2), 0.05],
                             "Color": look.field, "CastShadows": False}]}]},
        {"name": "PickingPlane", "layer": "PickingPlane", "position": at(middle, PICKING_TOP / 2),
         "components": [{"type": "BoxCollider", "Size": [r(inner), PICKING_TOP, 0.01]}]},
    ] + plinth()


# --- Stages ---------------------------------------------------------------------------

class Obj:
    """One object of a stage: its kind, name, answer pose (x and Z angle; the height comes
    from the drop) and start (x, y, Z angle). `on` names what it must rest on (its support
    in the answer, checked by the drop); `kind_id` and `colour` override the library's."""

    def __init__(self, kind, name, x, deg, start, on=None, kind_id=None, colour=None, ident=None):
        self.kind, self.name, self.x, self.deg, self.start = kind, name, x, deg, start
        self.on, self.kind_id, self.colour = on, kind_id, colour
        self.ident = ident or name[0].lower() + name[1:]
        self.y = None
        self.outline = None

    @property
    def kid(self):
        return self.kind_id if self.kind_id is not None else LIBRARY[self.kind][1]


def arrange(look, objects):
    """Drops each object in list order onto the post and the objects before it."""
    supports = [("post", look.plate())]
    for o in objects:
        y = rest_height(o.kind, o.x, o.deg, [s for _, s in supports])
        if y is None:
            raise SystemExit(f"{o.name} at x = {o.x} has nothing under it: it would fall onto the defeat board")
        o.y = y
        o.outline = placed(o.kind, o.x, y, o.deg)
        # What it rests on: the supports it touches from above.
        under = set()
        for name, s in supports:
            for piece in o.outline:
                lift = lift_over(piece, s)
                if lift is not None and abs(lift) < 1e-6:
                    under.add(name)
        if o.on is not None and o.on not in under:
            raise SystemExit(f"{o.name} was meant to rest on {o.on} but rests on {sorted(under)}")
        supports += [(o.name, piece) for piece in o.outline]


def score(answered, links, by_name, poses):
    """The stage's score of an arrangement (object name: (x, y, degrees)), as the game's
    score calculator has it with the shipped settings."""
    m, tol, dot_min, reach = 0.6, 15.0, 1 + math.cos(20), 0.05  # Star1Percent, SuccessAngleZ, ...
    claimed, total, sum_ = set(), len(answered) + len(links), 0.0
    objects = list(by_name.values())

    def part(answer, o):
        x, y, deg = poses[o.name]
        a, rr = deg % 360, answer.deg % 360
        d = min(abs(rr - a), min(rr, a) + 360 - max(rr, a))
        s = m + (1 - d / tol) * (1 - m) if d <= tol else m * (1 - (d - tol) / (180 - tol))
        if answer.name in links:
            want = by_name[links[answer.name]]
            group = [g for g in objects if g.kid == want.kid and g is not o]
            near = min(group, key=lambda g: (poses[g.name][0] - x) ** 2 + (poses[g.name][1] - y) ** 2)
            vx, vy = poses[near.name][0] - x, poses[near.name][1] - y
            ln = math.hypot(vx, vy)
            ax, ay = want.x - answer.x, want.y - answer.y
            la = math.hypot(ax, ay)
            dot = (vx * ax + vy * ay) / (ln * la) + 1 if ln > 1e-5 else 1
            q = m + (dot - dot_min) / (2 - dot_min) * (1 - m) if dot_min <= dot else dot / dot_min * m
            e = ln - la
            dist = 0.5 if e <= 0 else 0.5 * (m + (1 - e / reach) * (1 - m)) if e <= reach else \
                0.5 * m * (1 - (e - reach) / (1 - reach)) if e < 1 else 0
            s += q * 0.5 + dist
        return s

    for answer in answered:
        best, chosen = 0, None
        for o in objects:
            if o.kid != answer.kid or o.name in claimed:
                continue
            s = part(answer, o)
            if s > best:
                best, chosen = s, o
        if chosen:
            claimed.add(chosen.name)
            sum_ += best
    return sum_ / total


def check_answers(ident, answered, links, by_name):
    """A player who builds the answer within a hair of it scores in the top band: the
    answers' claims do not swap objects of one id on small differences."""
    rng = random.Random(ident)
    for _ in range(200):
        poses = {o.name: (o.x + rng.uniform(-0.01, 0.01), o.y + rng.uniform(-0.01, 0.01), o.deg + rng.uniform(-0.5, 0.5))
                 for o in by_name.values()}
        got = score(answered, links, by_name, poses)
        if got < 0.93:
            raise SystemExit(f"stage {ident}: the answer arrangement, slightly off, scores only {got:.3f}")


# Where an object settles after its drop: from a start at or below the lowest release
# height its drag ramps up at once and it sinks SETTLE_SINK; from the usual start height it
# falls through a release height drawn at random and comes to rest within DROPPED.
SETTLE_SINK = 0.364
DROPPED = (2.7, 4.1)
MARGIN = 0.05


def settles(o):
    """The object's outlines at the top and bottom of where it may settle."""
    x, y0, deg = o.start
    if y0 <= 5.0:
        ys = (y0 - SETTLE_SINK - 0.02, y0 - SETTLE_SINK + 0.02)
    elif 9.0 <= y0 <= 12.0:
        ys = DROPPED
    else:
        raise SystemExit(f"{o.name}: a start height of {y0} settles nowhere in particular")
    low, high = placed(o.kind, x, ys[0], deg), placed(o.kind, x, ys[1], deg)
    return [hull(a + b) for a, b in zip(low, high)]


def hull(points):
    pts = sorted(set(points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def apart(a, b, margin):
    """Whether two convex outlines are at least `margin` apart along some axis."""
    for poly in (a, b):
        n = len(poly)
        for i in range(n):
            (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
            ax, ay = y0 - y1, x1 - x0
            ln = math.hypot(ax, ay)
            if ln < 1e-12:
                continue
            ax, ay = ax / ln, ay / ln
            pa = [px * ax + py * ay for px, py in a]
            pb = [px * ax + py * ay for px, py in b]
            if max(pa) + margin <= min(pb) or max(pb) + margin <= min(pa):
                return True
    return False


def check_starts(ident, look, objects):
    """The objects settle clear of one another, of the walls and of the post, wherever in
    their range they come to rest."""
    left, right = look.walls
    post = rect(0, look.post_top - POST_PLATE_HEIGHT / 2, look.post_width, POST_PLATE_HEIGHT)
    stem = rect(0, look.post_top / 2, POST_STEM_WIDTH, look.post_top)
    fixed = [("the left wall", rect(left, 6, WALL_THICKNESS, 12)), ("the right wall", rect(right, 6, WALL_THICKNESS, 12)),
             ("the post", post), ("the post", stem), ("the ground", rect(0, -0.5, 24, 1))]
    spaces = [(o.name, settles(o)) for o in objects]
    for i, (name, pieces) in enumerate(spaces):
        for piece in pieces:
            for other, shape in fixed:
                if not apart(piece, shape, MARGIN):
                    raise SystemExit(f"stage {ident}: {name} may settle into {other}")
            for other, others in spaces[i + 1:]:
                if any(not apart(piece, q, MARGIN) for q in others):
                    raise SystemExit(f"stage {ident}: {name} and {other} may settle into each other")


def stage(ident, look, objects, links=None, order=None, tidy_start=True):
    """objects: in the order they are dropped into the answer (supports first); links:
    {object name: linked object name}; order: the names in the stage's own order (objects,
    start points, HUDs and answers), if not the drop order."""
    links = links or {}
    if tidy_start:
        check_starts(ident, look, objects)
    arrange(look, objects)
    if order:
        objects = [next(o for o in objects if o.name == n) for n in order]
    by_name = {o.name: o for o in objects}
    children = scenery(look)
    for i, o in enumerate(objects):
        sx, sy, sdeg = o.start
        point = {"name": f"Start{i}", "id": f"start{i}", "position": at(sx, sy)}
        if sdeg:
            point["rotation"] = [0, 0, r(sdeg)]
        children.append(point)
    for o in objects:
        inst = {"template": LIBRARY[o.kind][0], "name": o.name, "id": o.ident, "position": at(o.x, o.y)}
        if o.deg:
            inst["rotation"] = [0, 0, r(o.deg)]
        overrides = []
        if o.kind_id is not None:
            overrides.append({"type": "BalancingObject", "_id": o.kind_id})
        if o.colour:
            # The broken-apart model is drawn in its own colour: it gets the same, or the
            # object would break into pieces of the library's colour.
            if o.kind not in ONE_MESH_KINDS:
                raise SystemExit(f"stage {ident}: {o.name}: a colour is only for {', '.join(ONE_MESH_KINDS)}")
            for model in ("Models/Main", "Models/MainFracture"):
                overrides.append({"object": model, "type": "MeshRenderer", "Color": o.colour})
        if overrides:
            inst["overrides"] = overrides
        children.append(inst)
    # Each answer claims the best-fitting object of its id that no answer before it has
    # claimed: linked answers go first, so that an unlinked one of the same id cannot take
    # the object that only the link tells apart.
    answered = sorted(objects, key=lambda o: o.name not in links)
    check_answers(ident, answered, links, by_name)
    answers = []
    for i, o in enumerate(answered):
        a = {"AnswerIndex": i, "Balancingobject": o.ident, "BalancingObjectId": o.kid}
        if o.name in links:
            linked = by_name[links[o.name]]
            a.update({"LinkedBalancingObject": linked.ident, "LinkedBalancingObjectId": linked.kid})
        answers.append(a)
    return {
        "name": f"Stage_{ident:03}",
        "components": [
            {"type": "BalancingStage", "_id": ident, "_answerIcon": f"Stage/Answers/Stage_{ident:03}",
             "_variableGravitySource": "gravity", "_balancingObjects": [o.ident for o in objects],
             "_answers": answers, "_walls": ["wallL", "wallR"],
             "_startPoints": [f"start{i}" for i in range(len(objects))],
             "_successGoal": "goal", "_defeatBoard": "board"},
            framing(ident)],
        "children": children,
    }


# The sky over the groups of six stages in the order of play (the scene's own, then a
# teal and a dusk violet, two groups each), so that a new place reads as one; test stages
# keep the scene's.
GROUP_SKIES = ["#86AEDB", "#78B4C4", "#A39BD0"]
GROUP_SIZE = 6


def framing(ident):
    f = {"type": "BalancingStageFraming", "_frameCenter": list(FRAME_CENTRE), "_frameSize": list(FRAME_SIZE),
         "_fieldOfView": FIELD_OF_VIEW}
    if ident < 900:
        group = PLAY_ORDER.index(ident) // GROUP_SIZE
        groups = (len(PLAY_ORDER) + GROUP_SIZE - 1) // GROUP_SIZE
        f["_skyColor"] = GROUP_SKIES[min(group * len(GROUP_SKIES) // groups, len(GROUP_SKIES) - 1)]
    return f


# Colours of a second object of a kind, so that the answer picture tells them apart.
BOX_SAND = "#F2C14E"
PLANK_DARK = "#B7862F"
CYL_TEAL = "#2E9C9A"


def stages():
    """The stages in the order of play, then the test stages (not in the list)."""
    S = []
    # 1. One box, turned straight and set on a broad post.
    S.append(stage(1, Look(post_width=1.6),
                   [Obj("Box", "Box", 0, 0, (2.2, 10, 25))]))
    # 2. One plank, levelled across the post.
    S.append(stage(2, Look(post_width=1.4, board="#A9B88C"),
                   [Obj("Plank", "Plank", 0, 0, (-2.2, 10, 30))]))
    # 3. A wedge stood on its point: turned upside down.
    S.append(stage(3, Look(post_width=1.2, board="#C7A98C", walls=(-4.2, 4.2)),
                   [Obj("Wedge", "Wedge", 0, 180, (2.1, 10, 15))]))
    # 4. A box on the post and a plank across it (the plank's answer links the box).
    S.append(stage(4, Look(post_width=1.2),
                   [Obj("Box", "Box", 0, 0, (-2.8, 10, -20)),
                    Obj("Plank", "Plank", 0, 0, (2.3, 10, -25), on="Box")],
                   links={"Plank": "Box"}))
    # 5. Two boxes of one id, corner on corner.
    S.append(stage(5, Look(post_width=1.0, board="#B3A1B8"),
                   [Obj("Box", "BoxLow", 0, 45, (-2.8, 10, 15)),
                    Obj("Box", "BoxHigh", 0, 45, (2.8, 10, 70), on="BoxLow")],
                   links={"BoxHigh": "BoxLow"}))
    # 6. A cylinder under a plank, a box on the plank's end.
    S.append(stage(6, Look(post_width=1.0, walls=(-4.4, 4.4), board="#9FB3A8"),
                   [Obj("Cylinder", "Cylinder", 0, 0, (-3.2, 10, 0)),
                    Obj("Plank", "Plank", 0.5, 0, (3.0, 10, 62), on="Cylinder"),
                    Obj("Box", "Box", -0.9, 0, (0, 5.0, -20), on="Plank")],
                   links={"Plank": "Cylinder", "Box": "Plank"}))
    # 7. The L-shaped piece with a cylinder in its crook and a wedge on its upright.
    S.append(stage(7, Look(post_width=0.8, board="#C2B280"),
                   [Obj("LShape", "LShape", 0, 0, (2.6, 10, 90)),
                    Obj("Cylinder", "Cylinder", 0.35, 0, (-3.1, 10, 0), on="LShape"),
                    Obj("Wedge", "Wedge", -0.85, 0, (-0.3, 5.0, 40), on="LShape")],
                   links={"Cylinder": "LShape"}))
    # 8. The jointed piece across the post, its arm hanging free, a box on its root and a
    #    cylinder on the box.
    S.append(stage(8, Look(post_width=1.0, board="#C4B59A", wall="#F4F1E866"),
                   [Obj("Jointed", "Jointed", -0.4, 0, (0.3, 5.0, 15)),
                    Obj("Box", "Box", -1.0, 0, (-3.2, 10, 30), on="Jointed"),
                    Obj("Cylinder", "Cylinder", -1.0, 0, (3.4, 3.26, 0), on="Box")],
                   links={"Box": "Jointed", "Cylinder": "Box"}))
    # 9. A bridge: two boxes of one id on a plank, a second plank of the first's id across
    #    them; narrower walls, set off to the right.
    S.append(stage(9, Look(post_width=0.8, walls=(-4.0, 4.6), board="#A7B5C4"),
                   [Obj("Plank", "PlankLow", 0, 0, (-2.85, 5.0, 70)),
                    Obj("Box", "BoxLeft", -1.2, 0, (-0.9, 5.0, 15), on="PlankLow"),
                    Obj("Box", "BoxRight", 1.2, 0, (1.3, 5.0, -10), on="PlankLow"),
                    Obj("Plank", "PlankHigh", 0.5, 0, (3.45, 5.0, -70), colour=PLANK_DARK)],
                   links={"BoxLeft": "PlankLow", "PlankHigh": "BoxRight"},
                   order=["PlankLow", "BoxLeft", "BoxRight", "PlankHigh"]))
    # 10. A wedge on its point carrying a plank, two cylinders of one id and a box on it.
    S.append(stage(10, Look(post_width=0.6, walls=(-4.4, 4.4), board="#C9A27E"),
                   [Obj("Wedge", "Wedge", 0, 180, (2.3, 5.0, 0)),
                    Obj("Plank", "Plank", 0, 0, (-3.4, 5.0, 75), on="Wedge"),
                    Obj("Cylinder", "CylinderLeft", -1.65, 0, (0.2, 5.0, 0), on="Plank"),
                    Obj("Cylinder", "CylinderRight", 1.65, 0, (2.9, 3.26, 0), on="Plank", colour=CYL_TEAL),
                    Obj("Box", "Box", 0, 0, (-1.4, 3.26, 6), on="Plank")],
                   links={"Plank": "Wedge", "Box": "Plank", "CylinderLeft": "Plank"}))
    # 11. The L-shape and a wedge on a plank: a cylinder in the L's crook, the wedge on a
    #     box, each linked to what carries it.
    S.append(stage(11, Look(post_width=0.8, board="#B5A88F"),
                   [Obj("Plank", "Plank", 0, 0, (0.3, 3.26, 6)),
                    Obj("LShape", "LShape", -1.0, 0, (-1.35, 5.0, 180), on="Plank"),
                    Obj("Cylinder", "Cylinder", -0.65, 0, (3.35, 3.26, 0), on="LShape"),
                    Obj("Box", "Box", 1.2, 0, (1.3, 5.0, 20), on="Plank"),
                    Obj("Wedge", "Wedge", 1.4, 0, (-3.45, 3.26, 90), on="Box")],
                   links={"LShape": "Plank", "Cylinder": "LShape", "Wedge": "Box"}))
    # 12. The tall one: a wedge on its point, two planks, two boxes and two cylinders, each
    #     pair of one id.
    S.append(stage(12, Look(post_width=0.6, walls=(-4.4, 4.4), post_top=1.8, board="#9DAF9A"),
                   [Obj("Wedge", "Wedge", 0, 180, (0, 5.0, 90)),
                    Obj("Plank", "PlankLow", 0, 0, (-3.3, 5.0, 72)),
                    Obj("Box", "BoxLeft", -1.2, 0, (-1.65, 3.1, 6), on="PlankLow"),
                    Obj("Box", "BoxRight", 1.2, 0, (1.65, 3.1, -6), on="PlankLow"),
                    Obj("Plank", "PlankHigh", 0.3, 0, (3.3, 5.0, -72), on="BoxRight", colour=PLANK_DARK),
                    Obj("Cylinder", "CylinderLeft", -0.9, 0, (-1.6, 5.0, 0), on="PlankHigh"),
                    Obj("Cylinder", "CylinderRight", 1.5, 0, (1.6, 5.0, 0), on="PlankHigh", colour=CYL_TEAL)],
                   links={"PlankLow": "Wedge", "BoxLeft": "PlankLow", "PlankHigh": "BoxRight",
                          "CylinderLeft": "PlankHigh"}))
    S += more_stages()
    return S


def more_stages():
    """Stages 13 on: what makes a stage hard besides its count of pieces (tight or offset
    answers, tall narrow towers, order, joints, rocking, linked answers)."""
    S = []
    # 13. One box stood on its corner: a turn of 45 degrees, and nothing to lean on.
    S.append(stage(13, Look(post_width=0.8, board="#B9AE95"),
                   [Obj("Box", "Box", 0, 45, (2.4, 10, 0))]))
    # 14. One plank stood on its end: tall and narrow.
    S.append(stage(14, Look(post_width=0.8, board="#A6B8A0"),
                   [Obj("Plank", "Plank", 0, 90, (-2.6, 10, 60))]))
    # 15. A wedge on its long side, turned a third of the way round.
    S.append(stage(15, Look(post_width=1.4, board="#C1A58E"),
                   [Obj("Wedge", "Wedge", 0, 0, (-2.4, 10, 120))]))
    # 16. An upright plank and a box on its end: a tall narrow tower.
    S.append(stage(16, Look(post_width=0.8, board="#A9B0C2"),
                   [Obj("Plank", "Plank", 0, 90, (-2.6, 10, 55)),
                    Obj("Box", "Box", 0, 0, (2.6, 10, 35), on="Plank")],
                   links={"Box": "Plank"}))
    # 17. A plank set well off to the left of a narrow post, a box on its far end.
    S.append(stage(17, Look(post_width=0.6, board="#BFAF8F"),
                   [Obj("Plank", "Plank", -1.4, 0, (2.3, 10, -40)),
                    Obj("Box", "Box", -2.4, 0, (-2.8, 5.0, 25), on="Plank")],
                   links={"Box": "Plank"}))
    # 18. The L-shape upside down on the post, a box in the crook under its bar.
    S.append(stage(18, Look(post_width=0.8, board="#B4A3A0"),
                   [Obj("LShape", "LShape", 0, 180, (2.6, 10, 90)),
                    Obj("Box", "Box", 0.2, 0, (-2.9, 10, 30), on="LShape")],
                   links={"Box": "LShape"}))
    # 19. A box, a cylinder on it and a second box on the cylinder: the top rocks.
    S.append(stage(19, Look(post_width=0.8, board="#A4B5B0"),
                   [Obj("Box", "BoxLow", 0, 0, (-2.8, 10, 30)),
                    Obj("Cylinder", "Cylinder", 0, 0, (2.8, 10, 0), on="BoxLow"),
                    Obj("Box", "BoxHigh", 0, 0, (0.1, 5.0, 45), on="Cylinder", kind_id=11, colour=BOX_SAND)],
                   links={"Cylinder": "BoxLow", "BoxHigh": "Cylinder"}))
    # 20. A box on the post, a plank across it and a cylinder on the plank's right end.
    S.append(stage(20, Look(post_width=0.8, board="#C4B08F"),
                   [Obj("Box", "Box", 0, 0, (-2.9, 10, -35)),
                    Obj("Plank", "Plank", 0, 0, (0.1, 5.0, 80), on="Box"),
                    Obj("Cylinder", "Cylinder", 1.4, 0, (3.2, 10, 0), on="Plank")],
                   links={"Plank": "Box", "Cylinder": "Plank"}))
    # 21. A wedge on its point with a plank on it: the plank must be level on a point.
    S.append(stage(21, Look(post_width=0.6, board="#B8B08A"),
                   [Obj("Wedge", "Wedge", 0, 180, (-2.4, 10, 40)),
                    Obj("Plank", "Plank", 0, 0, (2.3, 10, -30), on="Wedge")],
                   links={"Plank": "Wedge"}))
    # 22. A plank across the post with an upright plank on its left end and a box on its
    #     right end: the upright one goes in first.
    S.append(stage(22, Look(post_width=0.8, board="#A2AFC0"),
                   [Obj("Plank", "PlankLow", 0, 0, (-2.6, 10, 70)),
                    Obj("Plank", "Upright", -1.6, 90, (2.5, 5.0, 60), on="PlankLow", colour=PLANK_DARK),
                    Obj("Box", "Box", 1.1, 0, (0.0, 5.0, 35), on="PlankLow")],
                   links={"Upright": "PlankLow", "Box": "PlankLow"}))
    # 23. The jointed piece across the post, its arm hanging, a cylinder at its far end.
    S.append(stage(23, Look(post_width=0.8, board="#C0B49C"),
                   [Obj("Jointed", "Jointed", -0.6, 0, (-1.4, 5.0, 20)),
                    Obj("Cylinder", "Cylinder", -1.2, 0, (3.3, 10, 0), on="Jointed")],
                   links={"Cylinder": "Jointed"}))
    # 24. A cylinder on the post carrying a plank, two boxes on the plank's ends.
    S.append(stage(24, Look(post_width=0.8, board="#B0A890"),
                   [Obj("Cylinder", "Cylinder", 0, 0, (-3.2, 10, 0)),
                    Obj("Plank", "Plank", 0, 0, (3.0, 10, 60), on="Cylinder"),
                    Obj("Box", "BoxLeft", -1.2, 0, (-1.0, 5.0, 30), on="Plank"),
                    Obj("Box", "BoxRight", 1.2, 0, (1.3, 5.0, -30), on="Plank", colour=BOX_SAND)],
                   links={"Plank": "Cylinder", "BoxLeft": "Plank"},
                   order=["Cylinder", "Plank", "BoxLeft", "BoxRight"]))
    # 25. An upright plank with a wedge on its end, point up: a needle.
    S.append(stage(25, Look(post_width=0.6, board="#B7A4B4"),
                   [Obj("Plank", "Plank", 0, 90, (-2.6, 10, 60)),
                    Obj("Wedge", "Wedge", 0, 0, (2.4, 10, 110), on="Plank")],
                   links={"Wedge": "Plank"}))
    # 26. Boxes off to one side: a plank set right of the post, two boxes on its right half.
    S.append(stage(26, Look(post_width=0.6, board="#AFB79A"),
                   [Obj("Plank", "Plank", 1.2, 0, (-2.6, 10, 70)),
                    Obj("Box", "BoxIn", 0.9, 0, (2.6, 5.0, 30), on="Plank"),
                    Obj("Box", "BoxOut", 2.5, 0, (0.0, 5.0, -35), on="Plank", colour=BOX_SAND)],
                   links={"BoxIn": "Plank", "BoxOut": "BoxIn"}))
    # 27. The L-shape on its side (its bar up) with a cylinder on the bar.
    S.append(stage(27, Look(post_width=0.8, board="#C6AA88"),
                   [Obj("LShape", "LShape", 0, 90, (2.6, 10, 0)),
                    Obj("Cylinder", "Cylinder", -0.4, 0, (-3.1, 10, 0), on="LShape")],
                   links={"Cylinder": "LShape"}))
    # 28. A stack that must go in order: a box, a plank across, a box on the plank and a
    #     wedge on its point on that box.
    S.append(stage(28, Look(post_width=0.8, board="#A8ABBA"),
                   [Obj("Box", "BoxLow", 0, 0, (-1.65, 3.1, 6)),
                    Obj("Plank", "Plank", 0, 0, (-3.3, 5.0, 72), on="BoxLow"),
                    Obj("Box", "BoxHigh", 0.9, 0, (1.65, 3.1, -6), on="Plank", colour=BOX_SAND),
                    Obj("Wedge", "Wedge", 0.9, 180, (0, 5.0, 90), on="BoxHigh")],
                   links={"Plank": "BoxLow", "BoxHigh": "Plank", "Wedge": "BoxHigh"}))
    # 29. The jointed piece on an upright plank, its arm hanging over, a box on its root.
    S.append(stage(29, Look(post_width=0.6, board="#BDB2A0"),
                   [Obj("Plank", "Plank", 0, 90, (-2.7, 10, 80)),
                    Obj("Jointed", "Jointed", -0.4, 0, (-0.6, 5.0, -25), on="Plank"),
                    Obj("Box", "Box", -1.0, 0, (3.35, 10, 15), on="Jointed")],
                   links={"Jointed": "Plank", "Box": "Jointed"}))
    # 30. A box on the post, a cylinder on the box and a plank across the cylinder: the
    #     plank rocks on it as it lands.
    S.append(stage(30, Look(post_width=0.8, board="#A3B3A6"),
                   [Obj("Box", "Box", 0, 0, (-2.9, 10, 30)),
                    Obj("Cylinder", "Cylinder", 0, 0, (2.8, 10, 0), on="Box", colour=CYL_TEAL),
                    Obj("Plank", "Plank", 0, 0, (0.0, 5.0, 90), on="Cylinder")],
                   links={"Cylinder": "Box", "Plank": "Cylinder"}))
    # 31. A T on a needle: an upright plank on a low post, a level plank on its end and a
    #     box on the level plank's left end.
    S.append(stage(31, Look(post_width=0.6, post_top=1.4, board="#B6A98D"),
                   [Obj("Plank", "Stem", 0, 90, (-2.7, 10, 80)),
                    Obj("Plank", "Beam", 0, 0, (2.7, 10, -70), on="Stem", colour=PLANK_DARK),
                    Obj("Box", "Box", -1.2, 0, (-0.9, 4.6, 30), on="Beam")],
                   links={"Beam": "Stem", "Box": "Beam"}))
    # 32. The L-shape on a plank set off to the right, a wedge in its crook.
    S.append(stage(32, Look(post_width=0.6, board="#C2A994"),
                   [Obj("Plank", "Plank", 0.4, 0, (-2.7, 10, 80)),
                    Obj("LShape", "LShape", 1.2, 0, (2.7, 10, 90), on="Plank"),
                    Obj("Wedge", "Wedge", 1.9, 0, (0.1, 5.0, 100), on="LShape")],
                   links={"LShape": "Plank", "Wedge": "LShape"}))
    # 33. Four boxes of one id, two by two on a plank on a wedge's point.
    S.append(stage(33, Look(post_width=0.6, walls=(-4.4, 4.4), board="#A9B9C6"),
                   [Obj("Wedge", "Wedge", 0, 180, (0, 5.0, 90)),
                    Obj("Plank", "Plank", 0, 0, (-3.3, 5.0, 72), on="Wedge"),
                    Obj("Box", "BoxA", -0.9, 0, (-1.65, 3.1, 6), on="Plank"),
                    Obj("Box", "BoxB", 0.9, 0, (1.65, 3.1, -6), on="Plank", colour=BOX_SAND),
                    Obj("Box", "BoxC", -0.9, 0, (3.2, 5.0, 0), on="BoxA")],
                   links={"Plank": "Wedge", "BoxA": "Plank", "BoxB": "Plank", "BoxC": "BoxA"}))
    # 34. A needle tower: a box on a low post, an upright plank on it and a box on the
    #     plank's end, each linked to what carries it.
    S.append(stage(34, Look(post_width=0.6, post_top=1.0, board="#BBA48C"),
                   [Obj("Box", "BoxLow", 0, 0, (-2.9, 10, -35)),
                    Obj("Plank", "Upright", 0, 90, (2.6, 10, 60), on="BoxLow"),
                    Obj("Box", "BoxHigh", 0, 0, (0, 5.0, 30), on="Upright", kind_id=11, colour=BOX_SAND)],
                   links={"Upright": "BoxLow", "BoxHigh": "Upright"}))
    # 35. A box on a low post, a plank across it, an upright plank on the plank's left end
    #     and a box on its right end: the upright one must go in before the box.
    S.append(stage(35, Look(post_width=0.6, post_top=1.0, board="#A7B2A2"),
                   [Obj("Box", "Base", 0, 0, (-3.2, 10, -10)),
                    Obj("Plank", "Plank", 0, 0, (2.6, 10, 70), on="Base"),
                    Obj("Plank", "Upright", -1.6, 90, (0.2, 5.0, 80), on="Plank", colour=PLANK_DARK),
                    Obj("Box", "Box", 1.1, 0, (-1.3, 3.1, 0), on="Plank", kind_id=11, colour=BOX_SAND)],
                   links={"Plank": "Base", "Upright": "Plank", "Box": "Plank"}))
    # 36. Everything at once: a wedge on its point, a plank, the L-shape with a cylinder in
    #     its crook and a box, each linked to what carries it.
    S.append(stage(36, Look(post_width=0.6, walls=(-4.4, 4.4), post_top=1.8, board="#B3A78F"),
                   [Obj("Wedge", "Wedge", 0, 180, (0, 5.0, 90)),
                    Obj("Plank", "Plank", 0, 0, (-3.3, 5.0, 72), on="Wedge"),
                    Obj("LShape", "LShape", -1.0, 0, (-1.6, 3.1, 160), on="Plank"),
                    Obj("Box", "Box", 1.2, 0, (1.65, 3.1, -6), on="Plank"),
                    Obj("Cylinder", "Cylinder", -0.65, 0, (3.3, 5.0, 0), on="LShape")],
                   links={"Plank": "Wedge", "LShape": "Plank", "Box": "Plank", "Cylinder": "LShape"}))
    return S


def test_stages():
    # 900: one box, to stand on a corner on the post.
    s900 = stage(900, Look(), [Obj("Box", "Box", 0, 45, (0, 10, 0))], tidy_start=False)
    # 901: a plank across the post with two interchangeable boxes (one id) on its ends; the
    # left box's answer links the plank below it.
    s901 = stage(901, Look(), [Obj("Plank", "Plank", 0, 0, (0, 11, 0)),
                               Obj("Box", "BoxLeft", -1.2, 0, (-3.3, 10, 0), on="Plank", ident="boxL"),
                               Obj("Box", "BoxRight", 1.2, 0, (3.3, 10, 0), on="Plank", ident="boxR")],
                 links={"BoxLeft": "Plank"}, order=["BoxLeft", "BoxRight", "Plank"], tidy_start=False)
    for s in (s900, s901):
        del s["components"][0]["_answerIcon"]
    return [s900, s901]


def dumps(doc):
    """Indented JSON with short arrays of numbers or ids kept on one line."""
    text = json.dumps(doc, ensure_ascii=False, indent=1)
    return re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)


def write_stage_list(content, ids):
    path = os.path.join(content, "Settings", "StageSettings.json")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    listed = "[" + ", ".join(str(i) for i in ids) + "]"
    text, n = re.subn(r'("_stageIds"\s*:\s*)\[[^\]]*\]', lambda m: m.group(1) + listed, text)
    if n != 1:
        raise SystemExit(f"{path}: no single _stageIds list to replace")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# The order of play: six groups of six. Chosen from the measured difficulty report
# (difficulty/difficulty.json, `poise --measure-difficulty`): within a group the human
# hand's success rate falls from first to last, and each group opens easier than the group
# before closes but harder than it opened. After changing a stage, measure again and
# choose again; DifficultyReportTest holds the order to the report.
PLAY_ORDER = [3, 1, 2, 8, 19, 6,
              13, 12, 11, 16, 5, 35,
              15, 14, 9, 4, 28, 17,
              24, 20, 10, 22, 32, 21,
              34, 30, 33, 31, 29, 26,
              23, 27, 7, 25, 36, 18]


def main(content):
    os.makedirs(os.path.join(content, "Stage"), exist_ok=True)
    played = stages()
    ids = sorted(t["components"][0]["_id"] for t in played)
    if sorted(PLAY_ORDER) != ids:
        raise SystemExit("PLAY_ORDER must name every stage once")
    for t in played + test_stages():
        with open(os.path.join(content, "Stage", t["name"] + ".json"), "w", encoding="utf-8") as f:
            f.write(dumps(t) + "\n")
    write_stage_list(content, PLAY_ORDER)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
