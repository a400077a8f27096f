#!/usr/bin/env python3
"""Draws the icons of the import's messages and files: an error (a red disc
with a white cross), a warning (a yellow triangle with a black exclamation
mark) and a finished file (a green disc with a white tick), 32 x 32 pixels
each with alpha.

Writes import_error.ico, import_warning.ico and import_finished.ico next to
this script. Run it
again after changing a drawing; the outputs are committed.
"""
import math
import os
import struct

from bitmap_file import coverage as coverage_of, paint as paint_layers

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32


def coverage(inside):
    return coverage_of(inside, SIZE, SIZE)


def paint(layers):
    return paint_layers(SIZE, SIZE, layers)


def write_icon(path, px):
    """One 32-bit image with its AND mask, as an icon file."""
    xor = b""
    for y in reversed(range(SIZE)):
        for r, g, b, a in px[y]:
            xor += bytes((b, g, r, a))
    mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if px[y][x][3] == 0 else 0)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    data = struct.pack("<HHH", 0, 1, 1)
    data += struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    data += image
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def disc_icon(fill, rim, mark):
    """A disc with a darker rim and a white mark(x, y) on it."""
    centre, radius = 16.0, 14.5
    disc = coverage(lambda x, y: math.hypot(x - centre, y - centre) <= radius)
    edge = coverage(lambda x, y: radius - 1.2 <= math.hypot(x - centre, y - centre) <= radius)
    return paint([(disc, fill), (edge, rim), (coverage(mark), (255, 255, 255))])


def error_icon():
    def cross(x, y):
        return (segment_distance(x, y, 10.5, 10.5, 21.5, 21.5) <= 1.9
                or segment_distance(x, y, 21.5, 10.5, 10.5, 21.5) <= 1.9)

    return disc_icon((214, 40, 40), (150, 20, 20), cross)


def finished_icon():
    def check(x, y):
        return (segment_distance(x, y, 9.0, 16.5, 14.0, 21.5) <= 2.0
                or segment_distance(x, y, 14.0, 21.5, 23.5, 10.5) <= 2.0)

    return disc_icon((46, 160, 60), (24, 110, 36), check)


def warning_icon():
    top, left, right, bottom = (16.0, 2.5), (1.5, 29.5), (30.5, 29.5), 29.5

    def triangle(x, y, inset=0.0):
        if y > bottom - inset or y < top[1] + inset * 2:
            return False
        half = (y - top[1]) * (right[0] - left[0]) / 2 / (bottom - top[1]) - inset * 1.6
        return abs(x - top[0]) <= half

    body = coverage(lambda x, y: triangle(x, y, 1.2))
    edge = coverage(triangle)

    def mark(x, y):
        return segment_distance(x, y, 16, 11.5, 16, 20.5) <= 1.8 or math.hypot(x - 16, y - 25) <= 1.9

    return paint([(edge, (160, 120, 0)), (body, (255, 204, 0)), (coverage(mark), (0, 0, 0))])


write_icon("import_error.ico", error_icon())
write_icon("import_warning.ico", warning_icon())
write_icon("import_finished.ico", finished_icon())
