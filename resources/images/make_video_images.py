#!/usr/bin/env python3
"""Draws the Video box's synchronisation button image.

Writes video_sync.bmp: two arrows, one above the other, pointing left and
right (the box and the views follow each other), 16 x 16 pixels on magenta
(0xFF00FF), which the image list makes transparent. Run it again after
changing the drawing; the output is committed.
"""
from bitmap_file import MAGENTA, Canvas, write_bmp

INK = (0x20, 0x40, 0x80)


def arrow(image, y, right):
    """A shaft from x 2 to 13 on row y with a head 4 pixels deep at one end."""
    image.hline(2, 13, y, INK)
    image.hline(2, 13, y + 1, INK)
    for k in range(4):  # from the head's base to its point
        x = 10 + k if right else 5 - k
        image.vline(x, y - 3 + k, y + 4 - k, INK)


def sync():
    image = Canvas(16, 16)
    image.fill(0, 0, 15, 15, MAGENTA)
    arrow(image, 3, True)
    arrow(image, 11, False)
    return image


write_bmp("video_sync.bmp", sync().px)
