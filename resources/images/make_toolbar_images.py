#!/usr/bin/env python3
"""Draws the images of the Zoom and the Mark and Measure tool bars.

Writes, next to this script, each bar's images side by side on magenta
(0xFF00FF), which the tool bars take as transparent, 24-bit:
  zoom_toolbar.bmp, mark_toolbar.bmp              16 x 15 per image
  zoom_toolbar_large.bmp, mark_toolbar_large.bmp  24 x 24 per image
Zoom: zoom in, zoom out, all signal data, whole document, between the
cursors. Mark and Measure: set flags, measure time spans, measure binary
signals. Each drawing is made on a 16-unit grid and scaled, so both sizes
show the same picture. Run it again after changing a drawing; the output is
committed.
"""

from bitmap_file import MAGENTA, write_bmp

INK = (0x20, 0x20, 0x20)
GLASS = (0xC8, 0xE6, 0xFA)
RIM = (0x1E, 0x5A, 0xC8)
HANDLE = (0x8C, 0x5A, 0x28)
RED = (0xD2, 0x28, 0x28)
GREEN = (0x1E, 0x8C, 0x2E)
PAPER = (0xFF, 0xFF, 0xFF)
CURVE = (0x1E, 0x8C, 0x2E)


class Canvas:
    """One image of w x h pixels drawn in units of a 16 x 16 grid."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[MAGENTA] * w for _ in range(h)]

    def fill(self, x0, y0, x1, y1, colour):
        """Units from (x0, y0) to (x1, y1), ends excluded."""
        sx, sy = self.w / 16.0, self.h / 16.0
        for y in range(int(round(y0 * sy)), max(int(round(y1 * sy)), int(round(y0 * sy)) + 1)):
            for x in range(int(round(x0 * sx)), max(int(round(x1 * sx)), int(round(x0 * sx)) + 1)):
                if 0 <= x < self.w and 0 <= y < self.h:
                    self.px[y][x] = colour

    def disc(self, cx, cy, r, colour, ring=None):
        sx, sy = self.w / 16.0, self.h / 16.0
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = (x + 0.5) / sx - cx, (y + 0.5) / sy - cy
                d = (dx * dx + dy * dy) ** 0.5
                if d <= r:
                    self.px[y][x] = ring if ring and d > r - 1.3 else colour


def magnifier(c):
    for i in range(4):
        c.fill(9 + i, 9 + i, 11 + i, 11 + i, HANDLE)
    c.disc(6, 6, 5.5, GLASS, RIM)


def zoom_in(c):
    magnifier(c)
    c.fill(3.5, 5.3, 8.5, 6.7, INK)
    c.fill(5.3, 3.5, 6.7, 8.5, INK)


def zoom_out(c):
    magnifier(c)
    c.fill(3.5, 5.3, 8.5, 6.7, INK)


def zoom_all(c):
    c.fill(0, 13, 16, 14, INK)
    for x, y in ((1, 10), (3, 7), (5, 5), (7, 8), (9, 4), (11, 6), (13, 3), (15, 9)):
        c.fill(x - 1, y, x + 1, 13, CURVE)
    c.fill(0, 1, 1, 13, INK)
    c.fill(15, 1, 16, 13, INK)


def zoom_document(c):
    c.fill(2, 1, 13, 15, INK)
    c.fill(3, 2, 12, 14, PAPER)
    for y in (4, 7, 10):
        c.fill(4, y, 11, y + 1, RIM)


def zoom_cursors(c):
    c.fill(3, 1, 4.5, 15, RED)
    c.fill(11.5, 1, 13, 15, RED)
    c.fill(5, 7.3, 11, 8.7, INK)
    c.fill(5, 6, 6, 10, INK)
    c.fill(10, 6, 11, 10, INK)


def set_flags(c):
    c.fill(3, 1, 4.5, 15, INK)
    c.fill(4.5, 1, 13, 8, RED)
    c.fill(1, 14, 7, 15, INK)


def measure_spans(c):
    c.fill(1, 2, 2.5, 14, INK)
    c.fill(13.5, 2, 15, 14, INK)
    c.fill(3, 7.3, 13, 8.7, RIM)
    c.fill(3, 6, 5, 10, RIM)
    c.fill(11, 6, 13, 10, RIM)


def measure_binary(c):
    c.fill(1, 11, 5, 12.5, GREEN)
    c.fill(4, 3, 5.5, 12.5, GREEN)
    c.fill(4, 3, 11, 4.5, GREEN)
    c.fill(10, 3, 11.5, 12.5, GREEN)
    c.fill(10, 11, 15, 12.5, GREEN)


def strip(drawings, w, h):
    rows = [[] for _ in range(h)]
    for draw in drawings:
        c = Canvas(w, h)
        draw(c)
        for y in range(h):
            rows[y] += c.px[y]
    return rows


ZOOM = [zoom_in, zoom_out, zoom_all, zoom_document, zoom_cursors]
MARK = [set_flags, measure_spans, measure_binary]

if __name__ == "__main__":
    write_bmp("zoom_toolbar.bmp", strip(ZOOM, 16, 15))
    write_bmp("mark_toolbar.bmp", strip(MARK, 16, 15))
    write_bmp("zoom_toolbar_large.bmp", strip(ZOOM, 24, 24))
    write_bmp("mark_toolbar_large.bmp", strip(MARK, 24, 24))
