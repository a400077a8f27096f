#!/usr/bin/env python3
"""Draws the images of the Signals box's tree.

Writes signal_list_images.bmp next to this script, 320 x 32: sixteen images
of 20 x 32 side by side on magenta (0xFF00FF, transparent in the image
list), in the order the list numbers them: none, expander collapsed,
expander expanded, connector stub, vertical tree line, tee, corner, check
box clear, checked, mixed, eye shut, open, half open, source group,
explicit group, automatic group.

The list draws each image with its row's middle at y 16 and rows are 18 to
32 pixels high, so the pictures keep to rows 8 to 24 and the tree lines run
the full height to join from row to row. A tree line image stands 16 pixels
left of the expander of its level; its vertical line at x 8 lies under the
parent row's group icon, and the tee's branch reaches the expander, where
the stub carries it on to the expander's box.

Run it again after changing a drawing; the output is committed.
"""
import bitmap_file
from bitmap_file import Canvas, side_by_side, write_bmp

WIDTH, HEIGHT = 20, 32
MID = 16
BLACK = (0x00, 0x00, 0x00)
GREY = (0x80, 0x80, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)
BLUE = (0x1F, 0x5F, 0xBF)
DARK_BLUE = (0x10, 0x30, 0x80)
FOLDER = (0xE8, 0xC0, 0x40)        # explicit group
FOLDER_EDGE = (0xA0, 0x78, 0x10)
AUTO_FOLDER = (0x70, 0xC0, 0x90)   # automatic group
AUTO_EDGE = (0x20, 0x70, 0x40)
SOURCE = (0x50, 0x70, 0xC0)        # source group
SOURCE_EDGE = (0x20, 0x30, 0x70)
TREE_X = 8
BOX_X = 3  # the expander's box, 9 x 9, from here


def image():
    return Canvas(WIDTH, HEIGHT)


def expander(expanded):
    icon = image()
    y0 = MID - 4
    icon.fill(BOX_X, y0, BOX_X + 8, y0 + 8, WHITE)
    icon.rect(BOX_X, y0, BOX_X + 8, y0 + 8, GREY)
    icon.hline(BOX_X + 2, BOX_X + 6, MID, BLACK)
    if not expanded:
        icon.vline(BOX_X + 4, y0 + 2, y0 + 6, BLACK)
    return icon


def stub():
    icon = image()
    icon.hline(0, BOX_X - 1, MID, GREY)
    return icon


def tree_line(branch, down):
    icon = image()
    icon.vline(TREE_X, 0, HEIGHT - 1 if down else MID, GREY, 2)
    if branch:
        icon.hline(TREE_X, WIDTH - 1, MID, GREY, 2)
    return icon


def check_box(state):
    """Clear (0), ticked (1), filled square for mixed (2)."""
    icon = image()
    x0, y0 = 4, MID - 6
    icon.fill(x0, y0, x0 + 12, y0 + 12, WHITE)
    icon.rect(x0, y0, x0 + 12, y0 + 12, DARK_BLUE)
    if state == 1:
        for i in range(3):
            icon.set(x0 + 3 + i, MID + i - 1, BLACK)
            icon.set(x0 + 3 + i, MID + i, BLACK)
        for i in range(5):
            icon.set(x0 + 6 + i, MID + 1 - i, BLACK)
            icon.set(x0 + 6 + i, MID + 2 - i, BLACK)
    elif state == 2:
        icon.fill(x0 + 3, y0 + 3, x0 + 9, y0 + 9, BLUE)
    return icon


def eye(state):
    """Shut (0), open (1), half shaded (2)."""
    return bitmap_file.eye(WIDTH, HEIGHT, MID, shut=state == 0, half=state == 2)


def folder(face, edge, dotted):
    icon = image()
    icon.fill(2, MID - 6, 8, MID - 4, face)
    icon.rect(2, MID - 6, 8, MID - 4, edge)
    icon.fill(2, MID - 4, 17, MID + 6, face)
    icon.rect(2, MID - 4, 17, MID + 6, edge)
    if dotted:  # cut from the names: a row of dots across the front
        icon.hline(5, 14, MID + 1, edge, 3)
    return icon


def source():
    """A data source: a stack of three discs."""
    icon = image()
    for top in (MID - 7, MID - 2, MID + 3):
        icon.fill(3, top, 16, top + 4, SOURCE)
        icon.hline(4, 15, top, SOURCE_EDGE)
        icon.hline(4, 15, top + 4, SOURCE_EDGE)
        icon.vline(3, top + 1, top + 3, SOURCE_EDGE)
        icon.vline(16, top + 1, top + 3, SOURCE_EDGE)
    return icon


def images():
    strip = [image(), expander(False), expander(True), stub(), tree_line(False, True), tree_line(True, True),
             tree_line(True, False), check_box(0), check_box(1), check_box(2), eye(0), eye(1), eye(2), source(),
             folder(FOLDER, FOLDER_EDGE, False), folder(AUTO_FOLDER, AUTO_EDGE, True)]
    assert len(strip) == 16
    return side_by_side(strip)


write_bmp("signal_list_images.bmp", images())
