#!/usr/bin/env python3
"""Writes the program icon (setup.ico): a blue disc with a light rim and a see-through centre hole,
the medium the program starts from, in 16, 32 and 48 pixels of 32-bit colour with alpha. Each image
is stored PNG-compressed, as icons may be from Windows Vista on (the oldest system the program runs
on): the three images take about a tenth of their uncompressed size in the program file.

The icon is drawn here rather than taken from anywhere, so the repository holds everything needed to
make it again: python3 make_icon.py setup.ico
"""
import math
import struct
import sys
import zlib

ACCENT = (0, 145, 220)      # the accent colour of buttons and links, RGB
RIM = (170, 215, 245)
HUB = (225, 240, 252)
SHINE = (255, 255, 255)
SUPERSAMPLE = 4


def pixel(x, y, size):
    """Colour (r, g, b) and coverage 0..1 of one point of the disc, in pixel units."""
    c = size / 2.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    outer = size * 0.47
    if r > outer or r < size * 0.09:
        return (0, 0, 0), 0.0
    if r > outer - max(1.0, size * 0.05):
        return RIM, 1.0
    if r < size * 0.19:
        return HUB, 1.0
    # A soft highlight sweeping over the upper left, as light on a glossy surface.
    angle = math.atan2(dy, dx)
    shine = max(0.0, math.cos(angle + 2.3)) ** 6 * 0.55
    col = tuple(int(a + (s - a) * shine) for a, s in zip(ACCENT, SHINE))
    return col, 1.0


def render(size):
    """Rows of (b, g, r, a) bytes, bottom row first as icon bitmaps store them."""
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    col, a = pixel(x + (sx + 0.5) / SUPERSAMPLE, y + (sy + 0.5) / SUPERSAMPLE, size)
                    for i in range(3):
                        acc[i] += col[i] * a
                    cover += a
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = cover / n
            if cover > 0:
                r, g, b = (int(round(v / cover)) for v in acc)
            else:
                r = g = b = 0
            row += bytes((b, g, r, int(round(alpha * 255))))
        rows.append(bytes(row))
    return rows


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def icon_image(size):
    """One icon image as a PNG: 8-bit RGBA, rows from the top, no filter, deflated."""
    rows = render(size)[::-1]  # render() gives them bottom up, as bitmaps store them
    raw = b"".join(b"\0" + bytes(v for px in zip(*[iter(row)] * 4) for v in (px[2], px[1], px[0], px[3]))
                   for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9)) +
            png_chunk(b"IEND", b""))


def main(path):
    sizes = (16, 32, 48)
    images = [icon_image(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "setup.ico")
