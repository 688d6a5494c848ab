#!/usr/bin/env python3
"""Writes the 16-colour bitmaps of the owner-drawn controls: the check-box
faces (9000 to 9007) and the 32 x 32 disabled pattern (9100). Run by hand
from this folder when the pictures change; the .bmp files are kept."""
import struct

# The 16 standard colours; indices used below.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, GREY, DARK, WHITE = 0, 7, 8, 15


def write_bmp(path, pixels):
    h, w = len(pixels), len(pixels[0])
    row_bytes = ((w + 1) // 2 + 3) & ~3
    rows = b""
    for row in reversed(pixels):
        data = bytearray(row_bytes)
        for x, c in enumerate(row):
            data[x // 2] |= c << (4 if x % 2 == 0 else 0)
        rows += bytes(data)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + rows)


def round_face(size, raised, checked):
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d > r + 0.3:
                row.append(WHITE)
            elif d > r - 1.0:
                upper_left = (x + y) < 2 * c
                row.append((DARK if upper_left else WHITE) if raised else DARK)
            elif raised and d > r - 2.0:
                row.append(BLACK if (x + y) < 2 * c else GREY)
            elif checked and d < 2.3:
                row.append(BLACK)
            else:
                row.append(WHITE)
        out.append(row)
    return out


def square_face(size, raised, checked):
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge == 0:
                row.append((DARK if x == 0 or y == 0 else WHITE) if raised else DARK)
            elif raised and edge == 1:
                row.append(BLACK if x == 1 or y == 1 else GREY)
            elif checked and edge >= 3 and (x == y or x == size - 1 - y or
                                            x == y + 1 or x + 1 == size - 1 - y):
                row.append(BLACK)
            else:
                row.append(WHITE)
        out.append(row)
    return out


faces = [(round_face, 13, True), (round_face, 14, False),
         (square_face, 13, True), (square_face, 14, False)]
for i, (make, size, raised) in enumerate(faces):
    for checked in (0, 1):
        write_bmp("face%d.bmp" % (9000 + 2 * i + checked), make(size, raised, checked))
write_bmp("disabled9100.bmp", [[BLACK if (x + y) % 2 == 0 else GREY for x in range(32)]
                               for y in range(32)])
