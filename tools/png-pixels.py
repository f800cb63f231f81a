#!/usr/bin/env python3
"""Prints, for each PNG file named, a hash of its size and pixels and the
file's name: two files that show the same picture print the same hash,
however they were compressed. 8-bit RGB or RGBA, not interlaced (what the
game writes); anything else prints "unreadable".
Usage: tools/png-pixels.py FILE..."""
import hashlib
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, head = 8, [], None
    while at + 12 <= len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
    if not head or head[2] != 8 or head[3] not in (2, 6) or head[6] != 0:
        return None
    w, h, bpp = head[0], head[1], 4 if head[3] == 6 else 3
    raw, stride = zlib.decompress(b"".join(idat)), w * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return struct.pack(">II", w, h) + bytes(out)


for name in sys.argv[1:]:
    try:
        px = pixels(name)
    except (OSError, zlib.error, struct.error):
        px = None
    print((hashlib.sha256(px).hexdigest() if px else "unreadable") + "  " + name)
