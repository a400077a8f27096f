#!/usr/bin/env python3
"""Draws the glyphs of the auto-closing tool boxes and the Measure box.

Writes toolbox_pin.bmp (the pin lying on its side: the box closes by
itself), toolbox_pinned.bmp (the pin stuck in: the box stays open), both
black and white on the button grey (0xC0C0C0), which the pin button maps to
the current system colours, and section_collapsed.bmp and
section_expanded.bmp, the Measure box's section triangles (down: collapsed,
up: expanded), 11 x 12 pixels on the light button face (0xF0F0F0) they are
copied onto. Run it again after changing a drawing; the outputs are
committed.
"""
from bitmap_file import Canvas, write_bmp

GREY = (0xC0, 0xC0, 0xC0)
FACE = (0xF0, 0xF0, 0xF0)
BLACK = (0, 0, 0)
WHITE = (0xFF, 0xFF, 0xFF)


def canvas(width, height, background):
    image = Canvas(width, height)
    image.fill(0, 0, width - 1, height - 1, background)
    return image


def pin_open():
    """The pin on its side, its point to the left: 12 x 10."""
    image = canvas(12, 10, GREY)
    image.vline(1, 2, 6, BLACK)            # the disc
    image.hline(2, 4, 4, BLACK)            # the needle's end at the disc
    image.rect(5, 2, 10, 6, BLACK)         # the head
    image.hline(6, 9, 3, WHITE)            # its light side
    image.fill(6, 4, 9, 5, GREY)
    image.hline(5, 10, 5, BLACK)
    return image


def pin_in():
    """The pin stuck in, its point down: 12 x 10."""
    image = canvas(12, 10, GREY)
    image.rect(3, 0, 7, 5, BLACK)          # the head
    image.vline(4, 1, 4, WHITE)            # its light side
    image.vline(6, 1, 4, BLACK)
    image.hline(1, 9, 5, BLACK)            # the disc
    image.vline(5, 6, 9, BLACK)            # the needle
    return image


def triangle(down):
    """A solid triangle, 9 wide and 5 high, in the middle of 11 x 12."""
    image = canvas(11, 12, FACE)
    for row in range(5):
        y = 4 + row if down else 8 - row
        image.hline(1 + row, 9 - row, y, BLACK)
    return image


write_bmp("toolbox_pin.bmp", pin_open().px)
write_bmp("toolbox_pinned.bmp", pin_in().px)
write_bmp("section_collapsed.bmp", triangle(True).px)
write_bmp("section_expanded.bmp", triangle(False).px)
