#!/usr/bin/env python3
"""Draws the images of the Flags box's list.

Writes flag_list_icons.bmp and flag_color_strip.bmp next to this script:

- flag_list_icons.bmp, 260 x 32: thirteen icons of 20 x 32 side by side on
  magenta (0xFF00FF, transparent in the image list), in this order: group
  collapsed, group expanded, tree branch, tree end, visible, hidden, partly
  visible, flag, time measurement, binary measurement, shading, mixed kinds,
  cursor. The list centres each icon on its row, which is only about 16
  pixels high, so the pictures keep to the middle rows; the tree lines run
  the full height so that they join from row to row.
- flag_color_strip.bmp, 60 x 1: the hue once round the colour circle from
  red, fully saturated, stretched into the colour swatch of a group whose
  members differ in colour.

Run it again after changing a drawing; the outputs are committed.
"""
import colorsys

import bitmap_file
from bitmap_file import Canvas, side_by_side, write_bmp


WIDTH, HEIGHT = 20, 32
BLACK = (0x00, 0x00, 0x00)
GREY = (0x80, 0x80, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)
BLUE = (0x1F, 0x5F, 0xBF)
RED = (0xD0, 0x20, 0x20)
GREEN = (0x20, 0x90, 0x30)
ORANGE = (0xE0, 0x80, 0x10)
MID = 16  # the row the list centres on the row's middle


def expander(expanded):
    """A 9 x 9 box with a plus or a minus."""
    icon = Canvas(WIDTH, HEIGHT)
    x0, y0 = 5, MID - 4
    icon.fill(x0, y0, x0 + 8, y0 + 8, WHITE)
    icon.rect(x0, y0, x0 + 8, y0 + 8, GREY)
    icon.hline(x0 + 2, x0 + 6, MID, BLACK)
    if not expanded:
        icon.vline(x0 + 4, y0 + 2, y0 + 6, BLACK)
    return icon


def tree(last):
    """A dotted line down the middle, with a branch to the right."""
    icon = Canvas(WIDTH, HEIGHT)
    x = 9
    icon.vline(x, 0, MID if last else HEIGHT - 1, GREY, 2)
    icon.hline(x, WIDTH - 2, MID, GREY, 2)
    return icon


def eye(state):
    """Open (0), shut (1), half shaded (2)."""
    return bitmap_file.eye(WIDTH, HEIGHT, MID, shut=state == 1, half=state == 2)


def flag():
    """A pennant on a pole."""
    icon = Canvas(WIDTH, HEIGHT)
    icon.vline(6, MID - 7, MID + 7, BLACK)
    for y in range(MID - 7, MID):
        reach = 6 - abs(y - (MID - 4)) * 2
        icon.hline(7, 7 + max(reach, 1), y, GREEN)
    return icon


def time_measurement():
    """Two bars with a double arrow between them."""
    icon = Canvas(WIDTH, HEIGHT)
    icon.vline(3, MID - 6, MID + 6, BLACK)
    icon.vline(16, MID - 6, MID + 6, BLACK)
    icon.hline(4, 15, MID, BLUE)
    for i in range(1, 3):
        icon.vline(4 + i, MID - i, MID + i, BLUE)
        icon.vline(15 - i, MID - i, MID + i, BLUE)
    return icon


def binary_measurement():
    """A square pulse with its width marked below."""
    icon = Canvas(WIDTH, HEIGHT)
    icon.hline(2, 5, MID + 3, BLACK)
    icon.vline(5, MID - 5, MID + 3, BLACK)
    icon.hline(5, 14, MID - 5, BLACK)
    icon.vline(14, MID - 5, MID + 3, BLACK)
    icon.hline(14, 17, MID + 3, BLACK)
    icon.hline(6, 13, MID + 6, ORANGE)
    icon.vline(5, MID + 5, MID + 7, ORANGE)
    icon.vline(14, MID + 5, MID + 7, ORANGE)
    return icon


def shading():
    """A hatched band between two edges."""
    icon = Canvas(WIDTH, HEIGHT)
    icon.vline(4, MID - 6, MID + 6, GREY)
    icon.vline(15, MID - 6, MID + 6, GREY)
    for y in range(MID - 6, MID + 7):
        for x in range(5, 15):
            if (x + y) % 3 == 0:
                icon.set(x, y, ORANGE)
    return icon


def mixed():
    """A small pennant over a small double arrow: more than one kind."""
    icon = Canvas(WIDTH, HEIGHT)
    icon.vline(4, MID - 7, MID - 1, BLACK)
    for y in range(MID - 7, MID - 3):
        icon.hline(5, 5 + max(4 - abs(y - (MID - 5)) * 2, 1), y, GREEN)
    icon.vline(9, MID + 1, MID + 7, BLACK)
    icon.vline(17, MID + 1, MID + 7, BLACK)
    icon.hline(10, 16, MID + 4, BLUE)
    icon.vline(11, MID + 3, MID + 5, BLUE)
    icon.vline(15, MID + 3, MID + 5, BLUE)
    return icon


def cursor():
    """A measuring cursor: a line with a head, red beside blue."""
    icon = Canvas(WIDTH, HEIGHT)
    for x, colour in ((6, RED), (13, BLUE)):
        icon.vline(x, MID - 4, MID + 7, colour)
        icon.fill(x - 2, MID - 7, x + 2, MID - 5, colour)
        icon.hline(x - 1, x + 1, MID - 4, colour)
    return icon


def icons():
    strip = [expander(False), expander(True), tree(False), tree(True), eye(0), eye(1), eye(2), flag(),
             time_measurement(), binary_measurement(), shading(), mixed(), cursor()]
    assert len(strip) == 13
    return side_by_side(strip)


def color_strip():
    row = []
    for x in range(60):
        r, g, b = colorsys.hsv_to_rgb(x / 60.0, 1.0, 1.0)
        row.append((round(r * 255), round(g * 255), round(b * 255)))
    return [row]


write_bmp("flag_list_icons.bmp", icons())
write_bmp("flag_color_strip.bmp", color_strip())
