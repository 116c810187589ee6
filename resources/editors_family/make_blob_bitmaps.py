#!/usr/bin/env python3
"""Writes the eight 18 x 16, 16-colour icons of the BLOB editor.

A generic BLOB, a memo, a picture and an OLE object, each once empty (only an
outline) and once filled. The background is grey (128, 128, 128), which the
editor's image list makes transparent, so no icon draws in that grey.

Run it from anywhere; it writes next to itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INK = {
    ".": 8,   # background grey, made transparent
    "k": 0,   # black
    "s": 7,   # light grey
    "w": 15,  # white
    "b": 4,   # navy
    "B": 12,  # blue
    "g": 2,   # green
    "y": 11,  # yellow
    "r": 9,   # red
    "t": 6,   # teal
}

FRAME = [
    "..................",
    "..kkkkkkkkkkkkkk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwk..",
    "..kkkkkkkkkkkkkk..",
    "..................",
]

ICONS = {
    "CXBMBLOB_BLOB": [
        "..................",
        "..kkkkkkkkkkkkkk..",
        "..kwwwwwwwwwwwwk..",
        "..kwbbwbwbbbwbwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwbwbbbwbwbbwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwbbbwbwbbwbwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwbwbbwbbbwbwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwbbwbbwbwbbwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kkkkkkkkkkkkkk..",
        "..................",
    ],
    "CXBMBLOB_MEMO": [
        "..................",
        "..kkkkkkkkkkkkkk..",
        "..kwwwwwwwwwwwwk..",
        "..kwkkkkkkkkkwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwkkkkkkkkwwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwkkkkkkkkkkwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwkkkkkkwwwwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwkkkkkkkkkwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kkkkkkkkkkkkkk..",
        "..................",
    ],
    "CXBMBLOB_PICT": [
        "..................",
        "..kkkkkkkkkkkkkk..",
        "..kBBBBBBBBBBBBk..",
        "..kBBBBBBBBByyBk..",
        "..kBBBBBBBBByyBk..",
        "..kBBBBBBBBBBBBk..",
        "..kBBBBgBBBBBBBk..",
        "..kBBBgggBBBBBBk..",
        "..kBBgggggBBgBBk..",
        "..kBgggggggggggk..",
        "..kggggggggggggk..",
        "..kggggggggggggk..",
        "..kggggggggggggk..",
        "..kggggggggggggk..",
        "..kkkkkkkkkkkkkk..",
        "..................",
    ],
    "CXBMBLOB_OLE": [
        "..................",
        "..kkkkkkkkkkkkkk..",
        "..kttttttttttttk..",
        "..kwwwwwwwwwwwwk..",
        "..kwrrrwwwwwwwwk..",
        "..kwrwrwwwwwwwwk..",
        "..kwrrrwwwwwwwwk..",
        "..kwwwwwBBBBwwwk..",
        "..kwwwwwBwwBwwwk..",
        "..kwwwwwBBBBwwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kwyyywwwwwwwwk..",
        "..kwyyywwwwwwwwk..",
        "..kwwwwwwwwwwwwk..",
        "..kkkkkkkkkkkkkk..",
        "..................",
    ],
}

def empty_variant(rows):
    """The outline of a filled icon: its frame with a light-grey inside."""
    out = []
    for y, row in enumerate(rows):
        line = ""
        for x, c in enumerate(row):
            inside = FRAME[y][x] == "w"
            line += "s" if inside and c != "w" else ("w" if inside else FRAME[y][x])
        out.append(line)
    return out


def write_bmp4(name, rows):
    width, height = 18, 16
    assert len(rows) == height and all(len(r) == width for r in rows), name
    stride = ((width * 4 + 31) // 32) * 4
    data = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            index = INK[c]
            if x % 2 == 0:
                line[x // 2] |= index << 4
            else:
                line[x // 2] |= index
        data += bytes(line)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    with open(os.path.join(HERE, name + ".bmp"), "wb") as f:
        f.write(file_header + header + palette + data)


for icon_name, icon_rows in ICONS.items():
    write_bmp4(icon_name, icon_rows)
    write_bmp4(icon_name + "_NULL", empty_variant(icon_rows))
