#!/usr/bin/python3
"""Checks that a window's _NET_WM_ICON holds the game's icon.

    xprop -notype -f _NET_WM_ICON 32c _NET_WM_ICON | icon_matches.py PNG

PNG is the icon's 8-bit RGBA PNG of one size; the window must have an icon
of that size whose opaque pixels are the PNG's, within a rounding.
"""
import struct
import sys
import zlib

TOLERANCE = 8  # per channel: icon conversions round, and may blend edges


def read_png(path):
    data = open(path, "rb").read()
    at, chunks = 8, {}
    width = height = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            if (depth, color) != (8, 6):
                sys.exit("icon_matches.py: only 8-bit RGBA PNGs")
        chunks.setdefault(kind, b"")
        chunks[kind] += body
        at += 12 + length
    raw = zlib.decompress(chunks[b"IDAT"])
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            p = a + b - c
            paeth = min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]
            line[x] = (line[x] + (0, a, b, (a + b) // 2, paeth)[kind]) & 0xFF
        rows.append(line)
        previous = line
    return width, height, [tuple(row[x * 4 : x * 4 + 4]) for row in rows for x in range(width)]


def icons_of(xprop_output):
    values = [int(v) for v in xprop_output.split("=", 1)[1].replace(",", " ").split()]
    while values:
        width, height = values[0], values[1]
        pixels = values[2 : 2 + width * height]
        yield width, height, [((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24) for p in pixels]
        values = values[2 + width * height :]


def main(png_path):
    width, height, wanted = read_png(png_path)
    sizes = []
    for icon_width, icon_height, pixels in icons_of(sys.stdin.read()):
        sizes.append(f"{icon_width}x{icon_height}")
        if (icon_width, icon_height) != (width, height):
            continue
        off = max(max(abs(a - b) for a, b in zip(got, want)) for got, want in zip(pixels, wanted) if want[3] == 255)
        print(f"the {width}x{height} icon is the PNG's within {off}")
        sys.exit(0 if off <= TOLERANCE else 1)
    sys.exit(f"no {width}x{height} icon among {', '.join(sizes) or 'none'}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
