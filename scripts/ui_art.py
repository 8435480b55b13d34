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


def main(out):
    os.makedirs(out, exist_ok=True)
    shapes = {
        "Button": (420, 120, 30),
        "ButtonSmall": (120, 90, 22),
        "Panel": (220, 264, 22),
        "Pill": (416, 66, 33),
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


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/UI/Art")
