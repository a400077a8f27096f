#!/usr/bin/env python3
"""Draws the signal-caption images, the cursors of the panes and the graph's
time-axis marks.

Writes offset_positive.png, offset_negative.png, signal_linked.png,
linked_file.png, linked_file_hot.png, time_day.png, time_night.png,
drag_signals.cur, drag_signals_shadow.cur and the graph's cursors
(graph_*.cur, each also as *_shadow.cur) next to this script. Run it
again after changing a drawing; the outputs are committed.
"""
import math
import os
import struct

from bitmap_file import coverage, paint, write_png

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a)."""
    write_png(path, pixels)


def arrow(pointing_right):
    """A filled triangle 5 wide and 9 high; the colour is replaced at load time."""
    width, height = 5, 9
    rows = []
    for y in range(height):
        reach = 4 - abs(y - 4)  # 0..4..0
        row = []
        for x in range(width):
            inside = x <= reach if pointing_right else width - 1 - x <= reach
            row.append((0, 0, 0, 255 if inside else 0))
        rows.append(row)
    return width, height, rows


def linked():
    """Two interlocking rings, 9 x 7, in their own colours."""
    width, height = 9, 7
    ring = (0x1F, 0x5F, 0xBF, 255)
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for left in (0, 4):
        for x in range(left, left + 5):
            for y in (1, 5):
                rows[y][x] = ring
        for y in range(2, 5):
            rows[y][left] = ring
            rows[y][left + 4] = ring
    return width, height, rows


def day():
    """A sun, 13 x 13: a yellow disc with eight short rays."""
    size, centre = 13, 6.5

    def disc(x, y):
        return (x - centre) ** 2 + (y - centre) ** 2 <= 3.2 ** 2

    def rays(x, y):
        dx, dy = x - centre, y - centre
        distance = (dx * dx + dy * dy) ** 0.5
        if not 4.3 <= distance <= 6.4:
            return False
        # Near one of the eight directions.
        for k in range(8):
            angle = k * math.pi / 4
            across = abs(-math.sin(angle) * dx + math.cos(angle) * dy)
            along = math.cos(angle) * dx + math.sin(angle) * dy
            if along > 0 and across <= 0.7:
                return True
        return False

    return size, size, paint(size, size, [
        (coverage(rays, size, size), (0xE0, 0x90, 0x10)),
        (coverage(disc, size, size), (0xF5, 0xC0, 0x20)),
    ])


def night():
    """A crescent moon, 13 x 13, in a pale blue-grey."""
    size = 13

    def crescent(x, y):
        inner = (x - 6.5) ** 2 + (y - 6.5) ** 2 <= 5.6 ** 2
        cut = (x - 9.3) ** 2 + (y - 4.6) ** 2 <= 4.6 ** 2
        return inner and not cut

    return size, size, paint(size, size, [(coverage(crescent, size, size), (0x50, 0x60, 0x90))])


def linked_file(hot):
    """A linked trace file's button, 11 x 13: a sheet with a folded corner
    and two lines; the hot form is drawn in the highlight blue."""
    width, height = 11, 13
    outline = (0x1F, 0x5F, 0xBF) if hot else (0x70, 0x70, 0x70)
    fill = (0xD8, 0xE8, 0xFF) if hot else (0xFF, 0xFF, 0xFF)
    lines = (0x1F, 0x5F, 0xBF) if hot else (0x90, 0x90, 0x90)

    def sheet(x, y):
        # The sheet without the corner folded over at the top right.
        return 0 <= x < width and 0 <= y < height and not (x > 7 and y < 3 and x - 7 > y)

    def edge(x, y):
        if not sheet(x, y):
            return False
        ix, iy = int(x), int(y)
        return ix in (0, 10) or iy in (0, 12) or (ix >= 7 and iy <= 3 and ix - 7 == iy) or (ix == 7 and iy <= 3) \
            or (iy == 3 and ix >= 7)

    def text(x, y):
        ix, iy = int(x), int(y)
        return 2 <= ix <= 8 and iy in (6, 9)

    return width, height, paint(width, height, [
        (coverage(sheet, width, height, 1), fill),
        (coverage(edge, width, height, 1), outline),
        (coverage(text, width, height, 1), lines),
    ])


BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (0xC0, 0xC0, 0xC0, 255)


def write_cursor(path, shapes, shadow, hot=(0, 0)):
    """A 32 x 32 cursor of (x, y, colour) pixels; a shadow 2 pixels down and right."""
    size = 32
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(x, y, colour):
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = colour

    if shadow:
        for x, y, _ in shapes:
            put(x + 2, y + 2, (0, 0, 0, 80))
    for x, y, colour in shapes:
        put(x, y, colour)

    xor = b""
    for y in reversed(range(size)):
        for r, g, b, a in px[y]:
            xor += bytes((b, g, r, a))
    mask = b""
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if px[y][x][3] == 0 else 0)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    data = struct.pack("<HHH", 0, 2, 1)
    data += struct.pack("<BBBBHHII", size, size, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    data += image
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


def pointer():
    """The arrow: outline black, inside white; its tip at (0, 0)."""
    shapes = []
    for y in range(17):
        for x in range(0, min(y, 11) + 1):
            edge = x == 0 or x == min(y, 11) or y == 16
            shapes.append((x, y, BLACK if edge else WHITE))
    return shapes


def box(left, top, right, bottom, fill=GREY):
    """A filled rectangle with a black edge, both ends included."""
    return [(x, y, BLACK if y in (top, bottom) or x in (left, right) else fill)
            for y in range(top, bottom + 1) for x in range(left, right + 1)]


def drag_signals():
    """The arrow with a signal caption under it."""
    return pointer() + box(10, 20, 27, 27)


def double_arrow(cx, cy, length, vertical):
    """A black double-headed arrow with a white halo, centred at (cx, cy)."""
    core = set()
    for d in range(-length, length + 1):
        core.add((cx + d, cy) if not vertical else (cx, cy + d))
    for end in (-1, 1):
        for k in range(1, 5):
            tip = end * (length - k)
            for w in range(-k, k + 1):
                core.add((cx + tip, cy + w) if not vertical else (cx + w, cy + tip))
    halo = {(x + dx, y + dy) for x, y in core for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - core
    return [(x, y, WHITE) for x, y in halo] + [(x, y, BLACK) for x, y in core]


def small_flag(left, top):
    """A pole with a pennant to its right."""
    shapes = [(left, y, BLACK) for y in range(top, top + 12)]
    for y in range(5):
        for x in range(1, 7 - abs(y - 2)):
            shapes.append((left + x, top + y, (0xD0, 0x20, 0x20, 255)))
    return shapes


def magnifier():
    """A lens (hot spot at its centre) with a handle."""
    shapes = []
    for y in range(0, 15):
        for x in range(0, 15):
            r2 = (x - 7) ** 2 + (y - 7) ** 2
            if r2 <= 49:
                shapes.append((x, y, BLACK if r2 >= 30 else WHITE))
    for d in range(5):
        for w in (0, 1, 2):
            shapes.append((12 + d + w // 2, 12 + d + (w + 1) // 2, BLACK))
    return shapes


def time_span():
    """The arrow with |<->| under it."""
    shapes = pointer() + [(10, y, BLACK) for y in range(19, 28)] + [(27, y, BLACK) for y in range(19, 28)]
    return shapes + double_arrow(18, 23, 7, False)


def binary_signal():
    """The arrow with a square wave under it."""
    shapes = pointer()
    wave = [(x, 27) for x in range(10, 14)] + [(13, y) for y in range(20, 28)] + [(x, 20) for x in range(13, 20)]
    wave += [(19, y) for y in range(20, 28)] + [(x, 27) for x in range(19, 24)] + [(23, y) for y in range(20, 28)]
    wave += [(x, 20) for x in range(23, 28)]
    halo = {(x + dx, y + dy) for x, y in wave for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - set(wave)
    return shapes + [(x, y, WHITE) for x, y in halo] + [(x, y, BLACK) for x, y in wave]


def four_way():
    """Arrows in all four directions, centred at (15, 15)."""
    return double_arrow(15, 15, 12, False) + double_arrow(15, 15, 12, True)


# The graph's cursor kinds 4 to 11 besides the signal drag (kind 3): file
# names, drawing and hot spot.
GRAPH_CURSORS = [
    ("graph_flag_move", lambda: double_arrow(15, 15, 12, False) + small_flag(15, 2), (15, 15)),
    ("graph_mouse_zoom", magnifier, (7, 7)),
    ("graph_binary_mode", binary_signal, (0, 0)),
    ("graph_time_span_mode", time_span, (0, 0)),
    ("graph_flag_mode", lambda: pointer() + small_flag(12, 17), (0, 0)),
    ("graph_axis_drag", lambda: double_arrow(15, 15, 12, True), (15, 15)),
    ("graph_curve_drag", four_way, (15, 15)),
    ("graph_curve_shift_drag", lambda: double_arrow(15, 15, 12, True) + box(20, 4, 29, 9), (15, 15)),
]


png("offset_positive.png", *arrow(True))
png("offset_negative.png", *arrow(False))
png("signal_linked.png", *linked())
png("linked_file.png", *linked_file(False))
png("linked_file_hot.png", *linked_file(True))
png("time_day.png", *day())
png("time_night.png", *night())
write_cursor("drag_signals.cur", drag_signals(), False)
write_cursor("drag_signals_shadow.cur", drag_signals(), True)
for name, draw, hot in GRAPH_CURSORS:
    write_cursor(name + ".cur", draw(), False, hot)
    write_cursor(name + "_shadow.cur", draw(), True, hot)
