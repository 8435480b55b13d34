#!/usr/bin/env python3
"""Draws the material pictures of content/Objects/Materials: light grey surfaces that the
object's colour tints (a picture on a mesh is multiplied by the mesh's colour), laid on
each face of a library object by the renderer's box projection. Wood grain for planks and
jointed bars, stone for boxes and wedges, brushed paint for cylinders and L-shapes. Pure
Python and its own noise (an integer hash, no random module), so every run writes the
same bytes.

    python3 scripts/material_art.py content/Objects/Materials
"""
import math
import os
import sys

from ui_art import write_png

SIZE = 128


def hash01(x, y, seed):
    """A value in [0, 1) for a lattice point, the same on every machine."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFFFF) / float(0x1000000)


def noise(x, y, period_x, period_y, seed):
    """Smooth value noise over a lattice that repeats every period, so the picture tiles."""
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = x - x0, y - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return hash01((x0 + i) % period_x, (y0 + j) % period_y, seed)
    top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx
    bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx
    return top + (bottom - top) * sy


def fbm(u, v, cells_x, cells_y, seed, octaves=4):
    """Noise of several sizes summed, in [0, 1]; u, v in [0, 1) over the picture."""
    total, weight, amplitude = 0.0, 0.0, 1.0
    for o in range(octaves):
        k = 2 ** o
        total += amplitude * noise(u * cells_x * k, v * cells_y * k, cells_x * k, cells_y * k, seed + o)
        weight += amplitude
        amplitude *= 0.5
    return total / weight


def grey(value):
    c = max(0, min(255, round(value * 255)))
    return (c, c, c, 255)


def wood(x, y):
    """Grain running across the picture (along a plank's length): rings bent by noise, a
    finer fibre and a few darker streaks."""
    u, v = x / SIZE, y / SIZE
    bend = fbm(u, v, 3, 2, 11) * 2.2
    rings = 0.5 + 0.5 * math.sin((v * 7.0 + bend) * math.pi * 2)
    fibre = noise(u * 64, v * 4 * 16, 64, 64, 17)
    streak = fbm(u, v, 2, 12, 23, 2)
    value = 0.97 - 0.16 * rings ** 5 - 0.04 * fibre - 0.07 * max(0.0, streak - 0.62) * 3
    return grey(value)


def stone(x, y):
    """Granite: mottled grey with pale and dark flecks."""
    u, v = x / SIZE, y / SIZE
    mottle = fbm(u, v, 6, 6, 31)
    fleck = hash01(x, y, 37)
    value = 0.86 + 0.12 * (mottle - 0.5) * 2 * 0.6
    if fleck > 0.985:
        value -= 0.12
    elif fleck < 0.01:
        value += 0.06
    return grey(value + 0.04)


def paint(x, y):
    """Paint laid on with a brush: faint strokes along the picture's height."""
    u, v = x / SIZE, y / SIZE
    strokes = fbm(u, v, 24, 2, 41, 3)
    return grey(0.95 + 0.05 * (strokes - 0.5) * 2)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, pixel in (("Wood", wood), ("Stone", stone), ("Paint", paint)):
        write_png(os.path.join(out_dir, name + ".png"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/Objects/Materials")
