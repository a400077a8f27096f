#!/usr/bin/env python3
"""Draws the signal-caption images and the signal drag cursors of the panes.

Writes offset_positive.png, offset_negative.png, signal_linked.png,
drag_signals.cur and drag_signals_shadow.cur next to this script. Run it
again after changing a drawing; the outputs are committed.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a)."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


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


def cursor(path, shadow):
    """32 x 32 arrow with a signal caption under it; hot spot at the tip."""
    size = 32
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(x, y, colour):
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = colour

    shapes = []
    for y in range(17):  # the arrow: outline black, inside white
        for x in range(0, min(y, 11) + 1):
            edge = x == 0 or x == min(y, 11) or y == 16
            shapes.append((x, y, (0, 0, 0, 255) if edge else (255, 255, 255, 255)))
    for y in range(20, 28):  # the dragged caption
        for x in range(10, 28):
            edge = y in (20, 27) or x in (10, 27)
            shapes.append((x, y, (0, 0, 0, 255) if edge else (0xC0, 0xC0, 0xC0, 255)))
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
    data += struct.pack("<BBBBHHII", size, size, 0, 0, 0, 0, len(image), 6 + 16)
    data += image
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


png("offset_positive.png", *arrow(True))
png("offset_negative.png", *arrow(False))
png("signal_linked.png", *linked())
cursor("drag_signals.cur", False)
cursor("drag_signals_shadow.cur", True)
