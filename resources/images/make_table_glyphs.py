#!/usr/bin/env python3
"""Draws the glyphs of the table's page-range buttons.

Writes table_back_1.bmp, table_forward_1.bmp, table_back_7.bmp,
table_forward_7.bmp, table_back_24.bmp, table_forward_24.bmp,
table_back_10.bmp and table_forward_10.bmp next to this script: the step as
"-n" or "+n" in a 3 x 5 pixel font, black on the button grey (0xC0C0C0), which
the buttons map to the current system colours. Run it again after changing a
drawing; the outputs are committed.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

FONT = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "-": ["...", "...", "###", "...", "..."],
    "+": ["...", ".#.", "###", ".#.", "..."],
}
GREY = (0xC0, 0xC0, 0xC0)
BLACK = (0, 0, 0)


def bmp(path, text):
    """A 24-bit bottom-up bitmap with one pixel of margin around the text."""
    width = len(text) * 4 + 1
    height = 7
    rows = [[GREY] * width for _ in range(height)]
    for i, ch in enumerate(text):
        for y, line in enumerate(FONT[ch]):
            for x, bit in enumerate(line):
                if bit == "#":
                    rows[y + 1][1 + i * 4 + x] = BLACK
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


for step in ("1", "7", "24", "10"):
    bmp(f"table_back_{step}.bmp", "-" + step)
    bmp(f"table_forward_{step}.bmp", "+" + step)
