#!/usr/bin/env python3
"""Draws the images of the program options sheet's four buttons.

Writes option_buttons.bmp next to this script: four images of 24 x 20 pixels
side by side (reset the page, reset all pages, import settings, export
settings), 24-bit, on magenta (0xFF00FF), which the sheet's image list takes
as transparent. Run it again after changing a drawing; the output is committed.
"""

from bitmap_file import MAGENTA, write_bmp

W, H = 24, 20
PAPER = (0xFF, 0xFF, 0xFF)
EDGE = (0x50, 0x50, 0x50)
LINE = (0xA0, 0xA0, 0xA0)
GREEN = (0x1E, 0x8C, 0x2E)
BLUE = (0x1E, 0x5A, 0xC8)
FOLDER = (0xE8, 0xB8, 0x40)
FOLDER_EDGE = (0x9A, 0x6E, 0x10)


def blank():
    return [[MAGENTA] * W for _ in range(H)]


def rect(img, x0, y0, x1, y1, fill, edge):
    """A box from (x0, y0) to (x1, y1) inclusive."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            border = x in (x0, x1) or y in (y0, y1)
            img[y][x] = edge if border else fill


def page(img, x0, y0):
    """A sheet of paper, 11 x 15, with text lines."""
    rect(img, x0, y0, x0 + 10, y0 + 14, PAPER, EDGE)
    for y in range(y0 + 3, y0 + 13, 2):
        for x in range(x0 + 2, x0 + 9):
            img[y][x] = LINE


def pattern(img, x0, y0, rows, colour):
    for dy, row in enumerate(rows):
        for dx, c in enumerate(row):
            if c == "#":
                img[y0 + dy][x0 + dx] = colour


# A round arrow turning left (undo), 9 x 9.
TURN = [
    "..####...",
    ".#....#..",
    "#......#.",
    "#.......#",
    "#.......#",
    "###.....#",
    "##.....#.",
    "#.....#..",
    "....##...",
]
# Arrows, 9 x 9: down and up.
DOWN = [
    "...###...",
    "...###...",
    "...###...",
    "...###...",
    "#########",
    ".#######.",
    "..#####..",
    "...###...",
    "....#....",
]
UP = list(reversed(DOWN))


def reset_page():
    img = blank()
    page(img, 4, 2)
    pattern(img, 13, 10, TURN, GREEN)
    return img


def reset_all():
    img = blank()
    page(img, 2, 1)
    page(img, 6, 4)
    pattern(img, 14, 10, TURN, GREEN)
    return img


def folder(img):
    rect(img, 3, 10, 20, 18, FOLDER, FOLDER_EDGE)
    rect(img, 3, 8, 9, 10, FOLDER, FOLDER_EDGE)


def import_settings():
    img = blank()
    folder(img)
    pattern(img, 7, 1, DOWN, BLUE)
    return img


def export_settings():
    img = blank()
    folder(img)
    pattern(img, 12, 1, UP, BLUE)
    return img


def write(path, images):
    write_bmp(path, [sum((img[y] for img in images), []) for y in range(H)])


write("option_buttons.bmp", [reset_page(), reset_all(), import_settings(), export_settings()])
