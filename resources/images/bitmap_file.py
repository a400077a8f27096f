"""Writes the 24-bit bitmaps and the PNG pictures that the image scripts draw, the canvas they draw on and the anti-aliased shapes they paint."""

import os
import struct
import zlib


def write_bmp(path, rows):
    """A 24-bit bottom-up bitmap of rows of (r, g, b), at path beside the scripts."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), path), "wb") as f:
        f.write(data)


def write_png(path, rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a), at path beside the scripts."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), path), "wb") as f:
        f.write(data)


def coverage(inside, width, height, samples=4):
    """Pixels of a shape given as inside(x, y) over the pixel plane, each
    pixel's share of the shape from samples x samples points (0..1)."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                        hits += 1
            row.append(hits / (samples * samples))
        rows.append(row)
    return rows


def paint(width, height, layers):
    """layers: (coverage rows, (r, g, b)) from the bottom up, composed over
    transparency."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0
            for cover, colour in layers:
                c = cover[y][x]
                if c <= 0:
                    continue
                out = c + a * (1 - c)
                r = (colour[0] * c + r * a * (1 - c)) / out
                g = (colour[1] * c + g * a * (1 - c)) / out
                b = (colour[2] * c + b * a * (1 - c)) / out
                a = out
            row.append((round(r), round(g), round(b), round(a * 255)))
        rows.append(row)
    return rows


MAGENTA = (0xFF, 0x00, 0xFF)  # transparent in the image lists


class Canvas:
    """width x height pixels of (r, g, b), magenta until drawn on; drawing off
    the canvas is dropped."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[MAGENTA] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def hline(self, x0, x1, y, colour, step=1):
        for x in range(x0, x1 + 1, step):
            self.set(x, y, colour)

    def vline(self, x, y0, y1, colour, step=1):
        for y in range(y0, y1 + 1, step):
            self.set(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.hline(x0, x1, y0, colour)
        self.hline(x0, x1, y1, colour)
        self.vline(x0, y0, y1, colour)
        self.vline(x1, y0, y1, colour)

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, colour)


def eye(width, height, mid, shut=False, half=False):
    """The visibility eye of the tool boxes' lists, its middle at row mid:
    open, shut and struck through in red, or half shaded."""
    grey, dark_blue, blue, black = (0x80, 0x80, 0x80), (0x10, 0x30, 0x80), (0x1F, 0x5F, 0xBF), (0, 0, 0)
    icon = Canvas(width, height)
    outline = grey if shut else dark_blue
    # The lids: two arcs from x 3 to x 16.
    for x in range(3, 17):
        lift = int(3 - abs(x - 9.5) * 3 // 7)
        icon.set(x, mid - 1 - lift, outline)
        icon.set(x, mid + 1 + lift, outline)
    icon.set(2, mid, outline)
    icon.set(17, mid, outline)
    if shut:
        for i in range(-5, 6):
            icon.set(9 + i, mid - i, (0xD0, 0x20, 0x20))
            icon.set(10 + i, mid - i, (0xD0, 0x20, 0x20))
        return icon
    icon.fill(8, mid - 2, 11, mid + 2, blue)
    icon.fill(9, mid - 1, 10, mid + 1, black)
    if half:
        for y in range(mid - 4, mid + 5):
            for x in range(10, 18):
                if icon.px[y][x] != MAGENTA:
                    icon.set(x, y, (0xC0, 0xC0, 0xC0))
    return icon


def side_by_side(images):
    """The rows of one strip of equally tall canvases, left to right."""
    return [sum((image.px[y] for image in images), []) for y in range(images[0].height)]
