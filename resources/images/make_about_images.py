#!/usr/bin/env python3
"""Draws the pictures of the about window: two corner decorations, the name
of the program, the makers' mark and the strip of version digits.

Writes about_corner_top.png (329 x 269), about_corner_bottom.png
(595 x 226), about_name.png (528 x 96), about_mark.png (200 x 32) and
about_digits.png (374 x 42: eleven cells "0" to "9" and ".") next to this
script. All are white on transparent; the window paints them on orange at
half their size. Run it again after changing a drawing; the outputs are
committed.
"""
import math

from bitmap_file import write_png

SAMPLES = 3  # per axis: edges are anti-aliased by supersampling


def render(width, height, inside):
    """White pixels whose alpha is the covered share of samples; inside(x, y) gives 0..1."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            total = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    total += min(1.0, max(0.0, inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)))
            row.append((255, 255, 255, int(round(255 * total / SAMPLES ** 2))))
        rows.append(row)
    return rows


def traces(width, height, lines, strength):
    """Recorded-trace waves: (base y, amplitude, period, phase) each, fading towards the far side."""

    def inside(x, y):
        for base, amplitude, period, phase in lines:
            centre = base + amplitude * math.sin(2 * math.pi * x / period + phase)
            if abs(y - centre) < 1.6:
                return strength * (0.35 + 0.65 * (1 - x / width))
        return 0.0

    return inside


# A 5 x 7 block font for the letters the pictures use.
GLYPHS = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
}


def lettering(text, left, top, cell):
    """Block letters, each 5 x 7 squares of cell pixels with one square between letters."""

    def inside(x, y):
        column, row = int((x - left) // cell), int((y - top) // cell)
        if x < left or y < top or row >= 7:
            return 0.0
        letter, within = divmod(column, 6)
        if letter >= len(text) or within == 5:
            return 0.0
        return 1.0 if GLYPHS[text[letter]][row][within] == "1" else 0.0

    return inside


# Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def digits(width, height):
    cell = width / 11
    stroke, margin = 5.0, 6.0

    def inside(x, y):
        index = int(x // cell)
        cx, left, right = x - index * cell, margin, cell - margin
        top, bottom, middle = 4.0, height - 4.0, height / 2
        if index == 10:  # the point
            return 1.0 if (cx - cell / 2) ** 2 + (y - bottom + 4) ** 2 < 16 else 0.0
        lit = SEGMENTS[str(index)]
        spans = {
            "a": left <= cx <= right and top <= y <= top + stroke,
            "d": left <= cx <= right and bottom - stroke <= y <= bottom,
            "g": left <= cx <= right and abs(y - middle) <= stroke / 2,
            "f": left <= cx <= left + stroke and top <= y <= middle,
            "e": left <= cx <= left + stroke and middle <= y <= bottom,
            "b": right - stroke <= cx <= right and top <= y <= middle,
            "c": right - stroke <= cx <= right and middle <= y <= bottom,
        }
        return 1.0 if any(spans[s] for s in lit) else 0.0

    return inside


def main():
    write_png("about_corner_top.png", render(329, 269, traces(329, 269, [
        (40, 18, 140, 0.0), (70, 10, 90, 1.2), (96, 24, 200, 2.1)], 0.5)))
    write_png("about_corner_bottom.png", render(595, 226, traces(595, 226, [
        (150, 22, 180, 0.4), (180, 14, 120, 2.5), (206, 8, 70, 1.0)], 0.45)))
    write_png("about_name.png", render(528, 96, lettering("ORVALEN", 18, 6, 12)))
    mark = lettering("ORVALEN", 2, 4, 3.4)
    wave = traces(200, 32, [(16, 9, 40, 0.0)], 1.0)
    write_png("about_mark.png", render(200, 32, lambda x, y: mark(x, y) if x < 142 else wave(x - 150, y)))
    write_png("about_digits.png", render(374, 42, digits(374, 42)))


if __name__ == "__main__":
    main()
