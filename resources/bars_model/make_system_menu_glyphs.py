#!/usr/bin/env python3
"""Draws the glyphs of the system-menu entries of a maximized MDI child
(close, restore, maximize, minimize) as 16 x 16 bitmaps: black strokes on a
silver ground, the ground being the colour of the left-bottom pixel that bar
glyphs take as transparent."""
import os
import struct

SIZE = 16
GROUND = (192, 192, 192)
INK = (0, 0, 0)


def close(x, y):
    return 4 <= x <= 11 and 4 <= y <= 11 and (x - y in (0, 1) or x + y in (15, 16))


def box(left, top, right, bottom, x, y):
    inside = left <= x <= right and top <= y <= bottom
    edge = x in (left, right) or y in (bottom,) or y in (top, top + 1)
    return inside and edge


def maximize(x, y):
    return box(3, 3, 12, 12, x, y)


def restore(x, y):
    back = box(6, 2, 13, 8, x, y) and not (6 <= x <= 9 and 5 <= y <= 8)
    return back or box(2, 6, 9, 12, x, y)


def minimize(x, y):
    return 4 <= x <= 10 and 11 <= y <= 12


def write(path, shape):
    row_size = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            r, g, b = INK if shape(x, y) else GROUND
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, shape in (("DXBARCLOSE", close), ("DXBARRESTORE", restore), ("DXBARMAXIMIZE", maximize),
                        ("DXBARMINIMIZE", minimize)):
        write(os.path.join(here, name + ".bmp"), shape)
