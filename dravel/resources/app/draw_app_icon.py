#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Dravel's application icon beside this script: dravel.svg and PNG files
of 16 to 256 pixels (dravel-N.png), from one description of the shapes.

A dark rounded plate carries a teal speech bubble with three dots, the chat
view's colours. PNGs are drawn by sampling each pixel 4 by 4 times, so edges are
smooth. Run it again after changing the shapes.
"""
import os
import struct
import zlib

SIZES = (16, 32, 48, 64, 128, 256)
PLATE = (24, 28, 36)
PLATE_RIM = (90, 96, 110)
BUBBLE = (66, 195, 173)
DOTS = (24, 28, 36)

# Shapes on a 256-unit canvas.
PLATE_BOX = (8, 8, 248, 248, 48)          # left, top, right, bottom, corner radius
BUBBLE_BOX = (40, 52, 216, 172, 36)
TAIL = ((72, 166), (120, 166), (62, 212))  # the bubble's tail, a triangle
DOT_CENTRES = ((88, 112), (128, 112), (168, 112))
DOT_RADIUS = 15
RIM_WIDTH = 6


def in_round_box(x, y, box):
    left, top, right, bottom, r = box
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(x, y, points):
    (x1, y1), (x2, y2), (x3, y3) = points
    d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
    d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
    d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def colour_at(x, y):
    """The colour (r, g, b, a) at a point of the 256-unit canvas."""
    for cx, cy in DOT_CENTRES:
        if (x - cx) ** 2 + (y - cy) ** 2 <= DOT_RADIUS ** 2:
            return DOTS + (255,)
    if in_round_box(x, y, BUBBLE_BOX) or in_triangle(x, y, TAIL):
        return BUBBLE + (255,)
    if in_round_box(x, y, PLATE_BOX):
        l, t, r, b, radius = PLATE_BOX
        inner = (l + RIM_WIDTH, t + RIM_WIDTH, r - RIM_WIDTH, b - RIM_WIDTH, radius - RIM_WIDTH)
        return (PLATE if in_round_box(x, y, inner) else PLATE_RIM) + (255,)
    return (0, 0, 0, 0)


def draw(size, samples=4):
    rows = []
    scale = 256.0 / size
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    r, g, b, a = colour_at(x, y)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            n = samples * samples
            if alpha:
                row += bytes((round(total[0] / alpha), round(total[1] / alpha), round(total[2] / alpha),
                              round(alpha / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def hex_colour(c):
    return "#%02x%02x%02x" % c


def svg():
    l, t, r, b, radius = PLATE_BOX
    bl, bt, br, bb, bradius = BUBBLE_BOX
    half = RIM_WIDTH / 2
    dots = "".join('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (x, y, DOT_RADIUS, hex_colour(DOTS))
                   for x, y in DOT_CENTRES)
    tail = " ".join("%d,%d" % p for p in TAIL)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
        '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%d"/>\n'
        '<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"/>\n'
        '<polygon points="%s" fill="%s"/>\n%s\n</svg>\n'
        % (l + half, t + half, r - l - RIM_WIDTH, b - t - RIM_WIDTH, radius - half, hex_colour(PLATE),
           hex_colour(PLATE_RIM), RIM_WIDTH, bl, bt, br - bl, bb - bt, bradius, hex_colour(BUBBLE), tail,
           hex_colour(BUBBLE), dots))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(here, "dravel-%d.png" % size), "wb") as f:
            f.write(png(size, draw(size)))
    with open(os.path.join(here, "dravel.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
