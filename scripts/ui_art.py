#!/usr/bin/env python3
"""Draws the UI pictures of content/UI/Art: white rounded shapes, tinted by the images and
buttons that show them. Pure Python, no imaging library needed. (Backgrounds and shades are
UiGradient components, drawn as geometry, not pictures.)

    python3 scripts/ui_art.py content/UI/Art
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded(width, height, radius):
    """Coverage of a rounded rectangle filling the picture, anti-aliased over one pixel."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        qx = abs(px - width / 2) - (width / 2 - radius)
        qy = abs(py - height / 2) - (height / 2 - radius)
        outside = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        a = max(0.0, min(1.0, 0.5 - outside))
        return (255, 255, 255, round(a * 255))
    return pixel


def ring(size, stroke):
    """An anti-aliased circle outline `stroke` pixels wide touching the picture's edges."""
    outer = size / 2
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        a = max(0.0, min(1.0, 0.5 - (abs(d - (outer - stroke / 2)) - stroke / 2)))
        return (255, 255, 255, round(a * 255))
    return pixel


def turn_arrow(size, stroke):
    """A circular arrow: an open arc with a head at its end, the mark of a turning handle."""
    c = size / 2
    radius = size * 0.3
    start, end = math.radians(-35), math.radians(235)  # counter-clockwise, open at the top right
    head_at = (c + radius * math.cos(end), c - radius * math.sin(end))
    tangent = (-math.sin(end), -math.cos(end))  # direction of travel at the end, picture axes
    normal = (tangent[1], -tangent[0])
    head_len, head_half = stroke * 2.1, stroke * 1.45
    tip = (head_at[0] + tangent[0] * head_len, head_at[1] + tangent[1] * head_len)
    left = (head_at[0] + normal[0] * head_half, head_at[1] + normal[1] * head_half)
    right = (head_at[0] - normal[0] * head_half, head_at[1] - normal[1] * head_half)

    def edge(p, a, b):
        ex, ey = b[0] - a[0], b[1] - a[1]
        return ((p[0] - a[0]) * ey - (p[1] - a[1]) * ex) / math.hypot(ex, ey)

    centroid = ((tip[0] + left[0] + right[0]) / 3, (tip[1] + left[1] + right[1]) / 3)
    flip = -1 if edge(centroid, tip, left) > 0 else 1

    def triangle(p):
        """Distance outside the head (negative inside), exact enough for one pixel of blur."""
        return max(flip * edge(p, tip, left), flip * edge(p, left, right), flip * edge(p, right, tip))

    def arc(p):
        dx, dy = p[0] - c, c - p[1]
        ang = math.atan2(dy, dx)
        if ang < start:
            ang += 2 * math.pi
        if start <= ang <= end:
            return abs(math.hypot(dx, dy) - radius) - stroke / 2
        # round caps at both ends
        ends = [(c + radius * math.cos(t), c - radius * math.sin(t)) for t in (start, end)]
        return min(math.hypot(p[0] - e[0], p[1] - e[1]) for e in ends) - stroke / 2

    def pixel(x, y):
        p = (x + 0.5, y + 0.5)
        d = min(arc(p), triangle(p))
        a = max(0.0, min(1.0, 0.5 - d))
        return (255, 255, 255, round(a * 255))
    return pixel


def rounded_outline(width, height, radius, stroke):
    """The outline of a rounded rectangle, `stroke` pixels wide, touching the picture's edges."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        qx = abs(px - width / 2) - (width / 2 - radius)
        qy = abs(py - height / 2) - (height / 2 - radius)
        outside = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        d = abs(outside + stroke / 2) - stroke / 2
        a = max(0.0, min(1.0, 0.5 - d))
        return (255, 255, 255, round(a * 255))
    return pixel


def star(size, points=5, inner=0.45):
    """A filled five-pointed star, point up, anti-aliased over one pixel (the result's stars)."""
    c = size / 2
    outer = size * 0.48
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else outer * inner
        t = math.pi / 2 + i * math.pi / points
        corners.append((c + r * math.cos(t), c - r * math.sin(t)))

    def inside(px, py):
        # even-odd crossing test of the star's outline
        hit = False
        for i in range(len(corners)):
            (x1, y1), (x2, y2) = corners[i], corners[(i + 1) % len(corners)]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    def distance(px, py):
        best = 1e9
        for i in range(len(corners)):
            (x1, y1), (x2, y2) = corners[i], corners[(i + 1) % len(corners)]
            ex, ey = x2 - x1, y2 - y1
            t = max(0.0, min(1.0, ((px - x1) * ex + (py - y1) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(px - x1 - t * ex, py - y1 - t * ey))
        return best

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = distance(px, py)
        signed = -d if inside(px, py) else d
        a = max(0.0, min(1.0, 0.5 - signed))
        return (255, 255, 255, round(a * 255))
    return pixel


def main(out):
    os.makedirs(out, exist_ok=True)
    shapes = {
        "Button": (420, 120, 30),
        "ButtonSmall": (120, 90, 22),
        "Panel": (220, 264, 22),
        "Pill": (416, 66, 33),
        "Badge": (108, 56, 28),
        "Tag": (132, 44, 22),
        "Track": (400, 50, 8),
        "Block_240x60": (240, 60, 10),
        "Block_150x70": (150, 70, 10),
        "Block_90x90": (90, 90, 12),
        "Dot": (64, 64, 32),
        "Ring": (170, 170, 85),
        "Ribbon": (560, 190, 48),
    }
    for name, (w, h, r) in shapes.items():
        write_png(os.path.join(out, name + ".png"), w, h, rounded(w, h, r))
    write_png(os.path.join(out, "HudRing.png"), 128, 128, ring(128, 12))
    write_png(os.path.join(out, "HudTurn.png"), 96, 96, turn_arrow(96, 9))
    write_png(os.path.join(out, "Star.png"), 96, 96, star(96))
    write_png(os.path.join(out, "FocusFrame.png"), 170, 190, rounded_outline(170, 190, 26, 7))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/UI/Art")
