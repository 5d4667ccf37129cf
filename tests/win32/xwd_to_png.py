#!/usr/bin/env python3
"""Turns a screenshot taken with `xwd` (a 24- or 32-bit TrueColor dump, as Xvfb
makes) into a PNG file, with the standard library alone.
usage: xwd_to_png.py IN.xwd OUT.png"""
import struct
import sys
import zlib


def main(source, target):
    data = open(source, "rb").read()
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[0:100])
    (_, version, _, depth, width, height, _, byte_order, _, _, _, bits_per_pixel, bytes_per_line, _,
     red_mask, green_mask, blue_mask, _, ncolors, _, _, _, _, _, _) = fields
    if version != 7 or bits_per_pixel not in (24, 32):
        sys.exit(f"unsupported xwd dump (version {version}, {bits_per_pixel} bits per pixel)")
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    endian = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        for x in range(width):
            chunk = line[x * step:(x + 1) * step]
            value = int.from_bytes(chunk, "little" if endian == "<" else "big")
            rows += bytes(((value & red_mask) >> rs, (value & green_mask) >> gs, (value & blue_mask) >> bs))

    def png_chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(target, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(png_chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        f.write(png_chunk(b"IEND", b""))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
