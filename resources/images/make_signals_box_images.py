#!/usr/bin/env python3
"""Draws the Signals box's button images.

Writes signals_box_buttons.bmp: nine images of 16 x 16 on magenta (the
transparent colour), in this order: data sources (a blue disc), signal groups
(a folder), automatic grouping (a green folder with a star), its settings (a
folder with a drop-down arrow), expand all (plus), collapse all (minus), group
(a folder with a new mark), remove groups (a folder struck through) and
synchronise the selection (two arrows in a circle). Run it again after
changing a drawing; the output is committed.
"""
from bitmap_file import Canvas, side_by_side, write_bmp

BLACK = (0, 0, 0)
DARK_BLUE = (0x10, 0x30, 0x80)
BLUE = (0x1F, 0x5F, 0xBF)
GREEN = (0x30, 0xA0, 0x40)
RED = (0xD0, 0x20, 0x20)
YELLOW = (0xF0, 0xC8, 0x30)
BROWN = (0x90, 0x70, 0x10)


def disc():
    image = Canvas(16, 16)
    for y in range(2, 14):
        for x in range(2, 14):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 30:
                image.set(x, y, DARK_BLUE if d > 20 else BLUE)
    return image


def folder(colour=YELLOW):
    image = Canvas(16, 16)
    image.fill(1, 3, 6, 4, BROWN)           # the tab
    image.fill(1, 5, 14, 13, colour)
    image.rect(1, 5, 14, 13, BROWN)
    return image


def auto_group():
    image = folder(GREEN)
    image.hline(9, 13, 9, BLACK)
    image.vline(11, 7, 11, BLACK)
    return image


def settings():
    image = folder()
    for row in range(3):
        image.hline(8 + row, 14 - row, 8 + row, BLACK)
    return image


def plus_minus(plus):
    image = Canvas(16, 16)
    image.rect(2, 2, 13, 13, DARK_BLUE)
    image.fill(3, 3, 12, 12, (0xFF, 0xFF, 0xFF))
    image.hline(5, 10, 7, BLACK)
    image.hline(5, 10, 8, BLACK)
    if plus:
        image.vline(7, 5, 10, BLACK)
        image.vline(8, 5, 10, BLACK)
    return image


def group():
    image = folder()
    image.fill(10, 0, 11, 5, GREEN)
    image.fill(8, 2, 13, 3, GREEN)
    return image


def ungroup():
    image = folder()
    for i in range(14):
        image.set(1 + i, 1 + i, RED)
        image.set(2 + i, 1 + i, RED)
    return image


def sync():
    image = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if 20 <= d <= 42 and not (abs(x - 7.5) < 2 and y < 8) and not (abs(x - 7.5) < 2 and y > 8):
                image.set(x, y, GREEN if y < 8 else BLUE)
    for row in range(3):                    # the arrow heads
        image.hline(7 - row, 7 + row, 1 + row, GREEN)
        image.hline(8 - row, 8 + row, 14 - row, BLUE)
    return image


write_bmp("signals_box_buttons.bmp", side_by_side([disc(), folder(), auto_group(), settings(), plus_minus(True),
                                                   plus_minus(False), group(), ungroup(), sync()]))
