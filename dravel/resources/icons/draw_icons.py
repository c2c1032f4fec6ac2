#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the user list's 15 images (28 by 14 pixels) as PNG files beside this script.

Each image is a badge: a coloured plate with a lighter rim and two letters in a
3-by-5 pixel font drawn at double size. Run it again after changing the table.
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 28, 14

GLYPHS = {
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "J": ["..#", "..#", "..#", "#.#", ".#."],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."],
    "P": ["##.", "#.#", "##.", "#..", "#.."],
    "Q": [".#.", "#.#", "#.#", "##.", ".##"],
    "S": [".##", "#..", ".#.", "..#", "##."],
    "W": ["#.#", "#.#", "#.#", "###", "#.#"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "?": ["##.", "..#", ".#.", "...", ".#."],
}

# index: (letters, plate colour, letter colour)
ICONS = {
    1: ("BW", (30, 60, 140), (255, 255, 255)),     # Starcraft: Brood War
    2: ("SS", (70, 90, 110), (255, 255, 255)),     # Starcraft shareware
    3: ("W2", (120, 70, 20), (255, 230, 160)),     # Warcraft II
    4: ("SC", (40, 90, 170), (255, 255, 255)),     # Starcraft
    5: ("JS", (150, 40, 40), (255, 255, 255)),     # Starcraft, Japanese edition
    6: ("D2", (110, 20, 20), (255, 200, 120)),     # Diablo II
    7: ("LD", (80, 20, 90), (255, 200, 120)),      # Diablo II: Lord of Destruction
    8: ("D1", (90, 30, 10), (255, 200, 120)),      # Diablo
    9: ("DS", (100, 80, 60), (255, 220, 180)),     # Diablo shareware
    10: ("CH", (30, 110, 60), (255, 255, 255)),    # chat client
    11: ("??", (60, 60, 60), (220, 220, 220)),     # unknown product
    12: ("OP", (200, 160, 30), (0, 0, 0)),         # channel operator
    13: ("SQ", (90, 90, 90), (200, 200, 200)),     # squelched
    14: ("AD", (0, 120, 200), (255, 255, 255)),    # service representative
    15: ("W3", (20, 90, 30), (230, 255, 200)),     # Warcraft III
}


def lighter(colour):
    return tuple(min(255, c + 70) for c in colour)


def draw(letters, plate, ink):
    pixels = [[(0, 0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    rim = lighter(plate)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            corner = (x in (0, WIDTH - 1)) and (y in (0, HEIGHT - 1))
            if corner:
                continue
            edge = x in (0, WIDTH - 1) or y in (0, HEIGHT - 1)
            pixels[y][x] = (rim if edge else plate) + (255,)
    left = (WIDTH - (2 * 6 + 2)) // 2
    for n, letter in enumerate(letters):
        for row, line in enumerate(GLYPHS[letter]):
            for col, cell in enumerate(line):
                if cell != "#":
                    continue
                for dy in range(2):
                    for dx in range(2):
                        pixels[2 + row * 2 + dy][left + n * 8 + col * 2 + dx] = ink + (255,)
    return pixels


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for index, (letters, plate, ink) in ICONS.items():
        with open(os.path.join(here, f"{index}.png"), "wb") as f:
            f.write(png(draw(letters, plate, ink)))


if __name__ == "__main__":
    main()
