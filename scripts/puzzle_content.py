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


def puzzles():
    out = []

    base = Piece("Base", BOX, (1.6, 0.4, 0.8), "blue", 0)
    cube = Piece("Cube", BOX, (0.6, 0.6, 0.6), "yellow", 0.35, on=base, fixture=base)
    out.append(("받침과 상자", [base, cube]))

    pillar = Piece("Pillar", BOX, (0.45, 1.3, 0.6), "teal", 0)
    plank = Piece("Plank", BOX, (1.8, 0.22, 0.6), "orange", 0, on=pillar, fixture=pillar)
    out.append(("T자", [pillar, plank]))

    left = Piece("LeftPillar", BOX, (0.4, 1.1, 0.6), "blue", -0.65)
    right = Piece("RightPillar", BOX, (0.4, 1.1, 0.6), "blue", 0.65, fixture=left)
    lintel = Piece("Lintel", BOX, (1.9, 0.3, 0.6), "red", 0, on=left, fixture=left)
    out.append(("대문", [left, right, lintel]))

    block = Piece("Block", BOX, (0.8, 0.8, 0.8), "green", 0.75)
    ramp = leaning("Ramp", (0, 0.2, 0.6), "orange", -1.45, (block.x - 0.4, block.top()), block)
    small = Piece("Small", BOX, (0.45, 0.45, 0.45), "purple", 0.8, on=block, fixture=block)
    out.append(("비탈", [block, ramp, small]))

    base = Piece("Base", BOX, (1.4, 0.4, 0.8), "blue", 0)
    hook = Piece("Hook", L, L_BAR, "yellow", 0, on=base, rot_y=90, fixture=base)
    post = Piece("Post", BOX, (0.4, 0.9, 0.5), "red", 0, on=hook, fixture=hook)
    cap = Piece("Cap", BOX, (0.55, 0.55, 0.55), "green", 0, on=post, fixture=post)
    out.append(("갈고리 탑", [base, hook, post, cap]))

    pivot = Piece("Pivot", BOX, (0.5, 0.8, 0.6), "teal", 0)
    beam = Piece("Beam", BOX, (2.4, 0.2, 0.6), "orange", 0, on=pivot, fixture=pivot)
    left = Piece("LeftWeight", BOX, (0.5, 0.5, 0.5), "red", -0.95, on=beam, fixture=beam)
    right = Piece("RightWeight", BOX, (0.5, 0.5, 0.5), "blue", 0.95, on=beam, fixture=beam)
    out.append(("저울", [pivot, beam, left, right]))

    low = Piece("Low", BOX, (0.9, 0.5, 0.7), "blue", -0.25)
    high = Piece("High", BOX, (0.9, 1.0, 0.7), "green", 0.66)
    slope = leaning("Slope", (0, 0.18, 0.6), "orange", -1.75, (low.x - 0.45, low.top()), low)
    hook = Piece("Hook", L, L_BAR, "yellow", 0.45, on=high, rot_y=180, fixture=high)
    top = Piece("Top", BOX, (0.45, 0.45, 0.45), "purple", 0.45, on=hook, fixture=hook)
    out.append(("계단", [low, high, slope, hook, top]))

    left = Piece("LeftPillar", BOX, (0.4, 1.0, 0.6), "teal", -0.75)
    right = Piece("RightPillar", BOX, (0.4, 1.0, 0.6), "teal", 0.75, fixture=left)
    lintel = Piece("Lintel", BOX, (2.0, 0.26, 0.6), "red", 0, on=left, fixture=left)
    hook_a = Piece("HookLeft", L, L_BAR, "yellow", -0.35, on=lintel, rot_y=90, fixture=lintel)
    hook_b = Piece("HookRight", L, L_BAR, "orange", 0.4, on=lintel, rot_y=270, fixture=lintel)
    crown = Piece("Crown", BOX, (1.3, 0.2, 0.5), "purple", 0.02, on=hook_a, fixture=hook_a)
    out.append(("왕관 문", [left, right, lintel, hook_a, hook_b, crown]))
    return out


def dumps(doc):
    """Indented JSON with short arrays of numbers or ids kept on one line."""
    text = json.dumps(doc, ensure_ascii=False, indent=1)
    return re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)


def main(content):
    os.makedirs(os.path.join(content, "Puzzle"), exist_ok=True)
    paths = []
    for number, (title, pieces) in enumerate(puzzles(), start=1):
        t = puzzle_template(number, title, pieces)
        t.pop("$title")
        path = f"Puzzle/Puzzle_{number:03d}"
        with open(os.path.join(content, path + ".json"), "w", encoding="utf-8") as f:
            f.write(dumps(t) + "\n")
        paths.append(path)
    settings_file = os.path.join(content, "Settings", "PuzzleSettings.json")
    with open(settings_file, encoding="utf-8") as f:
        settings = json.load(f)
    settings["_puzzles"] = paths
    with open(settings_file, "w", encoding="utf-8") as f:
        json.dump(settings, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
