#!/usr/bin/env python3
"""Draws the Flags box's button images.

Writes flags_box_buttons.bmp: six images of 16 x 16 on magenta (the
transparent colour), in this order: group (two flags held by a bracket),
ungroup (the two flags apart), show all (an open eye), hide all (a shut eye
struck through), the drop-down arrow, and the filter (a funnel). Run it
again after changing a drawing; the output is committed.
"""
from bitmap_file import Canvas, side_by_side, write_bmp

BLACK = (0, 0, 0)
GREY = (0x80, 0x80, 0x80)
DARK_BLUE = (0x10, 0x30, 0x80)
BLUE = (0x1F, 0x5F, 0xBF)
GREEN = (0x10, 0x90, 0x30)
RED = (0xD0, 0x20, 0x20)
YELLOW = (0xF0, 0xC8, 0x30)


def flag(image, x, top, colour):
    """A flag on its pole: the pole at x from top down 10 pixels, the cloth right of it."""
    image.vline(x, top, top + 10, BLACK)
    image.fill(x + 1, top, x + 4, top + 3, colour)


def group():
    image = Canvas(16, 16)
    flag(image, 3, 2, GREEN)
    flag(image, 9, 2, RED)
    image.hline(2, 13, 14, DARK_BLUE)     # the bracket under both poles
    image.vline(2, 12, 14, DARK_BLUE)
    image.vline(13, 12, 14, DARK_BLUE)
    return image


def ungroup():
    image = Canvas(16, 16)
    flag(image, 1, 2, GREEN)
    flag(image, 10, 2, RED)
    image.hline(0, 4, 14, DARK_BLUE)      # the bracket broken in the middle
    image.vline(0, 12, 14, DARK_BLUE)
    image.hline(11, 15, 14, DARK_BLUE)
    image.vline(15, 12, 14, DARK_BLUE)
    return image


def eye_lids(image, outline):
    for x in range(1, 15):
        lift = int(3 - abs(x - 7.5) * 3 // 6)
        image.set(x, 7 - lift, outline)
        image.set(x, 9 + lift, outline)
    image.set(0, 8, outline)
    image.set(15, 8, outline)


def show_all():
    image = Canvas(16, 16)
    eye_lids(image, DARK_BLUE)
    image.fill(6, 6, 9, 10, BLUE)
    image.fill(7, 7, 8, 9, BLACK)
    return image


def hide_all():
    image = Canvas(16, 16)
    eye_lids(image, GREY)
    for i in range(-6, 7):
        image.set(7 + i, 8 - i, RED)
        image.set(8 + i, 8 - i, RED)
    return image


def arrow():
    image = Canvas(16, 16)
    for row in range(3):
        image.hline(5 + row, 9 - row, 7 + row, BLACK)
    return image


def funnel():
    image = Canvas(16, 16)
    for row in range(6):                  # the cone
        image.hline(2 + row, 13 - row, 3 + row, YELLOW)
        image.set(2 + row, 3 + row, BLACK)
        image.set(13 - row, 3 + row, BLACK)
    image.hline(2, 13, 2, BLACK)
    image.fill(7, 9, 8, 13, YELLOW)       # the spout
    image.vline(6, 9, 13, BLACK)
    image.vline(9, 9, 13, BLACK)
    image.hline(6, 9, 14, BLACK)
    return image


write_bmp("flags_box_buttons.bmp", side_by_side([group(), ungroup(), show_all(), hide_all(), arrow(), funnel()]))
