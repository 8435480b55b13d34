#!/usr/bin/env python3
"""Writes the puzzle templates of content/Puzzle and the puzzle list of
content/Settings/PuzzleSettings.json from the arrangements below. Heights are derived
from the pieces' sizes (a piece rests on the top of what it stands on), so nothing here
is placed by eye. Run it after changing an arrangement, then bake the icons:

    python3 scripts/puzzle_content.py content
    build/poise --bake-all
"""
import json
import math
import os
import re
import sys

# name: (size [w, h, d], colour, band colour)
BOX = "box"
L = "l"

PALETTE = {
    "red": ("#E2574C", "#F5A59E"),
    "yellow": ("#F2C14E", "#FBE3A6"),
    "green": ("#88C057", "#C7E3A9"),
    "blue": ("#3E5C76", "#8FA9C0"),
    "teal": ("#4C9F70", "#A3D3B7"),
    "orange": ("#E08E45", "#F2C59C"),
    "purple": ("#8E6CB0", "#C9B6DD"),
}

# The L piece: a bar along X with a stub at its right end pointing away from the camera,
# so every turn about Y reads differently from the front.
L_BAR = (1.2, 0.36, 0.36)
L_STUB = (0.36, 0.36, 0.48)
L_STUB_AT = (0.42, 0.0, 0.42)


def r3(v):
    return [round(float(c), 4) + 0.0 for c in v]


class Piece:
    def __init__(self, name, kind, size, colour, x, on=None, y=None, rot_z=0.0, rot_y=None, fixture=None, dx=0.0):
        self.name, self.kind, self.size, self.colour = name, kind, size, colour
        self.rot_z, self.rot_y = rot_z, rot_y
        self.fixture = fixture
        self.x = x
        self.height = size[1]
        if y is not None:
            self.y = y
        elif on is None:
            self.y = self.half_extent_y()
        else:
            self.y = on.top() + self.half_extent_y()

    def half_extent_y(self):
        # Half the height of the piece's outline when turned about Z.
        w, h = self.size[0], self.size[1]
        a = math.radians(self.rot_z)
        return 0.5 * (abs(w * math.sin(a)) + abs(h * math.cos(a)))

    def top(self):
        return self.y + self.half_extent_y()


def leaning(name, size, colour, foot_x, corner, fixture, overhang=0.12):
    """A plank whose lower end stands on the floor at foot_x and whose underside rests on
    `corner` (the top corner of what it leans on)."""
    cx, cy = corner
    a = math.atan2(cy, cx - foot_x)
    w, h = size[0], size[1]
    along = math.hypot(cx - foot_x, cy) + overhang
    w = along
    dx, dy = math.cos(a), math.sin(a)
    nx, ny = -dy, dx
    x = foot_x + dx * w / 2 + nx * h / 2
    y = dy * w / 2 + ny * h / 2
    return Piece(name, BOX, (round(w, 3), h, size[2]), colour, round(x, 4), y=round(y, 4),
                 rot_z=round(math.degrees(a), 2), fixture=fixture)


PIECE_MATERIAL = "Objects/Materials/Wood"  # scripts/material_art.py


def box_child(name, size, colour, centre=(0, 0, 0), collider=True):
    comps = [{"type": "MeshRenderer", "Shape": "Box", "Size": r3(size), "Color": colour}]
    if collider:
        # The pieces are painted wooden blocks; the bands on them plain paint.
        comps[0]["Texture"] = PIECE_MATERIAL
        comps.append({"type": "BoxCollider", "Size": r3(size), "Friction": 0.8})
    o = {"name": name, "components": comps}
    if any(centre):
        o["position"] = r3(centre)
    return o


def piece_object(p, index):
    pid = f"p{index}"
    body, band = PALETTE[p.colour]
    if p.kind == L:
        w, h, d = L_BAR
        model_children = [
            box_child("Bar", L_BAR, body),
            box_child("Stub", L_STUB, band, L_STUB_AT),
            box_child("Band", (w * 0.92, 0.09, 0.02), band, (0, h * 0.5 - 0.09, -d * 0.5 - 0.011), False),
        ]
        volume = w * h * d + L_STUB[0] * L_STUB[1] * L_STUB[2]
    else:
        w, h, d = p.size
        model_children = [
            box_child("Block", p.size, body),
            # A light band along the top of the front face shows which way is up.
            box_child("Band", (w * 0.92, min(0.12, h * 0.3), 0.02), band,
                      (0, h * 0.5 - min(0.12, h * 0.3) * 0.5 - 0.04, -d * 0.5 - 0.011), False),
        ]
        volume = w * h * d
    model = {"name": "Model", "id": pid + "_model", "children": model_children}
    if p.rot_y:
        model["rotation"] = [0, float(p.rot_y), 0]
    marker = 1.05
    return {
        "name": p.name,
        "id": pid,
        "position": r3((p.x, p.y, 0)),
        **({"rotation": [0, 0, float(p.rot_z)]} if p.rot_z else {}),
        "components": [
            {"type": "Stuff", "_id": index + 1, "_model": pid + "_model", "_center": pid + "_center",
             "_rotY": pid + "_roty", "_rotZ": pid + "_rotz", "_rigidbody": pid},
            {"type": "PhysicsBody", "Mass": round(max(0.2, volume * 2.0), 3)},
        ],
        "children": [
            model,
            {"name": "Center", "id": pid + "_center"},
            {"name": "RotZ", "id": pid + "_rotz", "position": [0, marker, 0]},
            {"name": "RotY", "id": pid + "_roty", "position": [marker, 0, 0]},
        ],
    }


def puzzle_template(number, title, pieces):
    index = {p.name: i for i, p in enumerate(pieces)}
    piece_list = []
    for i, p in enumerate(pieces):
        entry = {"Stuff": f"p{i}", "SupportFixture": f"p{index[p.fixture.name]}" if p.fixture else None,
                 "UseRotationY": p.rot_y is not None}
        piece_list.append(entry)
    return {
        "name": f"Puzzle_{number:03d}",
        "components": [
            {"type": "Puzzle", "_id": number, "_icon": f"Puzzle/Icons/Puzzle_{number:03d}", "_pieceList": piece_list}
        ],
        "children": [piece_object(p, i) for i, p in enumerate(pieces)],
        "$title": title,
    }


def upright(name, length, thick, colour, x, on=None, fixture=None, depth=0.6):
    """A pillar, authored lying and stood on end: the dealt piece lies flat, so it must be
    turned upright (a quarter turn) before it stands."""
    return Piece(name, BOX, (length, thick, depth), colour, x, on=on, rot_z=90.0, fixture=fixture)


def puzzles():
    """By number (the template files Puzzle_001 ... and their ids); the order of play is
    PLAY_ORDER below. Every dealt piece starts unturned, lying in a heap: each puzzle asks
    for turns (pillars stood on end, cubes on their edges, hooks turned about Y), so that
    no heap is solved before a touch.

    What makes one harder than another is measured (difficulty/difficulty.md), and it is
    mostly how tight its links are: a piece whose support fixture is thin and sits straight
    under (or beside) it has a short answer offset, so a hand that misses a little turns
    that offset far from its direction. Thin plates on thin plates, planks side by side and
    hooks resting on lintels (knocked askew by what is set beside them) are the tight parts;
    pieces set off-centre on a broad support stay loose however thin they are."""
    out = []

    # 1: two pieces, loose.
    post = upright("Post", 1.0, 0.4, "blue", 0)
    cube = Piece("Cube", BOX, (0.5, 0.5, 0.5), "yellow", 0, on=post, rot_z=45.0, fixture=post)
    out.append(("기둥 위 상자", [post, cube]))

    # 2: two pillars side by side, the short one linked to the tall one beside it.
    pillar = upright("Pillar", 1.3, 0.3, "teal", -0.15)
    short = upright("Short", 0.9, 0.3, "orange", 0.15, fixture=pillar)
    out.append(("두 기둥", [pillar, short]))

    # 3: a gate with a thick roof beam on its lintel.
    left = upright("LeftPillar", 1.1, 0.4, "blue", -0.65)
    right = upright("RightPillar", 1.1, 0.4, "blue", 0.65, fixture=left)
    lintel = Piece("Lintel", BOX, (1.9, 0.26, 0.6), "red", 0, on=left, fixture=left)
    roof = Piece("Roof", BOX, (1.2, 0.38, 0.5), "yellow", 0, on=lintel, fixture=lintel)
    out.append(("대문", [left, right, lintel, roof]))

    # 4: a ramp up to a block under a lid.
    block = Piece("Block", BOX, (0.8, 0.44, 0.8), "green", 0.75)
    lid = Piece("Lid", BOX, (0.9, 0.2, 0.7), "teal", 0.75, on=block, fixture=block)
    ramp = leaning("Ramp", (0, 0.2, 0.6), "orange", -1.45, (lid.x - 0.45, lid.top()), lid)
    small = Piece("Small", BOX, (0.45, 0.45, 0.45), "purple", 0.75, on=lid, rot_z=45.0, fixture=lid)
    out.append(("비탈", [block, lid, ramp, small]))

    # 5: a hook on a thin base, a post on the hook.
    base = Piece("Base", BOX, (1.4, 0.2, 0.8), "blue", 0)
    hook = Piece("Hook", L, L_BAR, "yellow", 0, on=base, rot_y=90, fixture=base)
    post = upright("Post", 0.9, 0.4, "red", 0, on=hook, fixture=hook, depth=0.5)
    cap = Piece("Cap", BOX, (0.55, 0.55, 0.55), "green", 0, on=post, fixture=post)
    out.append(("갈고리 탑", [base, hook, post, cap]))

    # 6: scales with a plate in the middle of the beam.
    pivot = upright("Pivot", 0.8, 0.5, "teal", 0)
    beam = Piece("Beam", BOX, (2.4, 0.2, 0.6), "orange", 0, on=pivot, fixture=pivot)
    plate = Piece("Plate", BOX, (0.7, 0.2, 0.5), "green", 0, on=beam, fixture=beam)
    left = upright("LeftWeight", 0.6, 0.4, "red", -0.95, on=beam, fixture=beam, depth=0.5)
    right = Piece("RightWeight", BOX, (0.5, 0.5, 0.5), "blue", 0.95, on=beam, rot_z=45.0, fixture=beam)
    out.append(("저울", [pivot, beam, plate, left, right]))

    # 7: stairs topped by a thin board on a hook.
    low = Piece("Low", BOX, (0.9, 0.5, 0.7), "blue", -0.25)
    high = upright("High", 1.0, 0.9, "green", 0.66, depth=0.7)
    slope = leaning("Slope", (0, 0.18, 0.6), "orange", -1.75, (low.x - 0.45, low.top()), low)
    hook = Piece("Hook", L, L_BAR, "yellow", 0.45, on=high, rot_y=180, fixture=high)
    top = Piece("Top", BOX, (0.6, 0.1, 0.45), "purple", 0.45, on=hook, fixture=hook)
    out.append(("계단", [low, high, slope, hook, top]))

    # 8: two hooks side by side on a lintel, a crown across them.
    left = upright("LeftPillar", 1.0, 0.4, "teal", -0.75)
    right = upright("RightPillar", 1.0, 0.4, "teal", 0.75, fixture=left)
    lintel = Piece("Lintel", BOX, (2.0, 0.26, 0.6), "red", 0, on=left, fixture=left)
    hook_a = Piece("HookLeft", L, L_BAR, "yellow", -0.35, on=lintel, rot_y=90, fixture=lintel)
    hook_b = Piece("HookRight", L, L_BAR, "orange", 0.4, on=lintel, rot_y=270, fixture=lintel)
    crown = Piece("Crown", BOX, (1.3, 0.2, 0.5), "purple", 0.02, on=hook_a, fixture=hook_a)
    out.append(("왕관 문", [left, right, lintel, hook_a, hook_b, crown]))

    # Second group: taller, thinner, more that rests on one piece.
    # 9: a needle carrying a cap, a plate and a cube.
    stem = upright("Stem", 1.4, 0.3, "blue", 0)
    cap = Piece("Cap", BOX, (0.8, 0.26, 0.5), "yellow", 0, on=stem, fixture=stem)
    plate = Piece("Plate", BOX, (0.6, 0.34, 0.45), "green", 0, on=cap, fixture=cap)
    cube = Piece("Cube", BOX, (0.4, 0.4, 0.4), "red", 0, on=plate, rot_z=45.0, fixture=plate)
    out.append(("바늘 탑", [stem, cap, plate, cube]))

    # 10: a hook on a hook.
    base = Piece("Base", BOX, (1.6, 0.3, 0.8), "teal", 0)
    hook_a = Piece("HookLow", L, L_BAR, "yellow", 0, on=base, rot_y=90, fixture=base)
    hook_b = Piece("HookHigh", L, L_BAR, "orange", 0, on=hook_a, rot_y=270, fixture=hook_a)
    out.append(("갈고리 둘", [base, hook_a, hook_b]))

    # 11: a ramp up a pillar of two thin planks side by side.
    front = upright("Pillar", 1.2, 0.17, "blue", 0.515)
    back = upright("Brace", 1.2, 0.17, "teal", 0.685, fixture=front)
    ramp = leaning("Ramp", (0, 0.18, 0.6), "orange", -1.3, (front.x - 0.085, front.top()), front)
    cube = Piece("Cube", BOX, (0.4, 0.4, 0.4), "red", 0.6, on=front, rot_z=45.0, fixture=front)
    out.append(("높은 비탈", [front, back, ramp, cube]))

    # 12: two-armed scales, a board laid flat on the thin beam.
    pivot = upright("Pivot", 1.0, 0.35, "teal", 0)
    beam = Piece("Beam", BOX, (2.2, 0.18, 0.6), "orange", 0, on=pivot, fixture=pivot)
    board = Piece("Board", BOX, (1.2, 0.18, 0.5), "yellow", 0, on=beam, fixture=beam)
    left = upright("LeftPost", 0.6, 0.3, "red", -0.9, on=beam, fixture=beam, depth=0.5)
    right = upright("RightPost", 0.6, 0.3, "blue", 0.9, on=beam, fixture=beam, depth=0.5)
    out.append(("양팔 저울", [pivot, beam, board, left, right]))

    # 13: a flag: a thin board on a hook, a cube on the board.
    base = Piece("Base", BOX, (1.4, 0.3, 0.8), "blue", 0)
    stem = upright("Stem", 1.0, 0.3, "green", 0, on=base, fixture=base)
    hook = Piece("Hook", L, L_BAR, "yellow", 0, on=stem, rot_y=180, fixture=stem)
    flag = Piece("Flag", BOX, (0.7, 0.16, 0.45), "red", 0, on=hook, fixture=hook)
    cube = Piece("Cube", BOX, (0.4, 0.4, 0.4), "purple", 0, on=flag, rot_z=45.0, fixture=flag)
    out.append(("깃발", [base, stem, hook, flag, cube]))

    # 14: a gate of two storeys, thin boards between them.
    left = upright("LeftPillar", 0.9, 0.35, "teal", -0.7)
    right = upright("RightPillar", 0.9, 0.35, "teal", 0.7, fixture=left)
    lintel = Piece("Lintel", BOX, (1.8, 0.2, 0.6), "red", 0, on=left, fixture=left)
    board = Piece("Board", BOX, (1.2, 0.16, 0.55), "orange", 0, on=lintel, fixture=lintel)
    mid = upright("Middle", 0.7, 0.3, "yellow", 0, on=board, fixture=board, depth=0.5)
    cap = Piece("Cap", BOX, (0.8, 0.16, 0.5), "purple", 0, on=mid, fixture=mid)
    out.append(("이층 문", [left, right, lintel, board, mid, cap]))

    # 15: three steps, each a plate and a tile on a post.
    low = upright("Low", 0.6, 0.5, "blue", -0.7)
    mid = upright("Mid", 1.0, 0.5, "green", 0.0)
    high = upright("High", 1.4, 0.5, "teal", 0.7)
    plate_a = Piece("PlateA", BOX, (0.55, 0.2, 0.5), "red", -0.7, on=low, fixture=low)
    plate_b = Piece("PlateB", BOX, (0.55, 0.2, 0.5), "orange", 0.0, on=mid, fixture=mid)
    plate_c = Piece("PlateC", BOX, (0.55, 0.2, 0.5), "yellow", 0.7, on=high, fixture=high)
    tile_a = Piece("TileA", BOX, (0.4, 0.2, 0.4), "purple", -0.7, on=plate_a, fixture=plate_a)
    tile_b = Piece("TileB", BOX, (0.4, 0.2, 0.4), "purple", 0.0, on=plate_b, fixture=plate_b)
    tile_c = Piece("TileC", BOX, (0.4, 0.2, 0.4), "purple", 0.7, on=plate_c, fixture=plate_c)
    out.append(("세 계단", [low, mid, high, plate_a, plate_b, plate_c, tile_a, tile_b, tile_c]))

    # 16: a gate carrying a hook and a post under a cap and a crown.
    left = upright("LeftPillar", 1.0, 0.35, "blue", -0.8)
    right = upright("RightPillar", 1.0, 0.35, "blue", 0.8, fixture=left)
    lintel = Piece("Lintel", BOX, (2.1, 0.24, 0.6), "red", 0, on=left, fixture=left)
    hook = Piece("Hook", L, L_BAR, "yellow", -0.4, on=lintel, rot_y=90, fixture=lintel)
    stem = upright("Stem", 0.7, 0.3, "green", 0.45, on=lintel, fixture=lintel, depth=0.5)
    cap = Piece("Cap", BOX, (0.6, 0.24, 0.45), "orange", 0.45, on=stem, fixture=stem)
    crown = Piece("Crown", BOX, (0.45, 0.24, 0.4), "purple", 0.45, on=cap, fixture=cap)
    out.append(("높은 왕관", [left, right, lintel, hook, stem, cap, crown]))
    return out


# The order of play, by number, in two groups of eight: within a group the human hand's
# success rate falls from first to last, and the second group opens easier than the first
# closes but harder than it opened. After changing a puzzle, measure again
# (`poise --measure-difficulty difficulty/difficulty.json`) and choose again;
# DifficultyReportTest holds the order to the report.
PLAY_ORDER = [1, 2, 3, 4, 5, 6, 7, 8,
              9, 10, 11, 13, 12, 14, 16, 15]


def dumps(doc):
    """Indented JSON with short arrays of numbers or ids kept on one line."""
    text = json.dumps(doc, ensure_ascii=False, indent=1)
    return re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)


def main(content):
    os.makedirs(os.path.join(content, "Puzzle"), exist_ok=True)
    made = puzzles()
    if sorted(PLAY_ORDER) != list(range(1, len(made) + 1)):
        raise SystemExit("PLAY_ORDER must name every puzzle once")
    for number, (title, pieces) in enumerate(made, start=1):
        t = puzzle_template(number, title, pieces)
        t.pop("$title")
        with open(os.path.join(content, f"Puzzle/Puzzle_{number:03d}.json"), "w", encoding="utf-8") as f:
            f.write(dumps(t) + "\n")
    paths = [f"Puzzle/Puzzle_{number:03d}" for number in PLAY_ORDER]
    settings_file = os.path.join(content, "Settings", "PuzzleSettings.json")
    with open(settings_file, encoding="utf-8") as f:
        settings = json.load(f)
    settings["_puzzles"] = paths
    with open(settings_file, "w", encoding="utf-8") as f:
        json.dump(settings, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
