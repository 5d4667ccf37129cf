#!/usr/bin/env python3
"""Turns a screenshot taken with `xwd` (a 24- or 32-bit TrueColor dump, as Xvfb
makes) into a PNG file, with the standard library alone. Dumps of single windows
given after the first are laid over it at their places: a window that the root
dump shows black (wine's message boxes in Xvfb) is shown as it is.
usage: xwd_to_png.py OUT.png ROOT.xwd [WINDOW.xwd...]"""
import struct
import sys
import zlib


def read_xwd(source):
    """(x, y, width, height, rows of RGB bytes) of one dump."""
    data = open(source, "rb").read()
    fields = struct.unpack(">25I", data[0:100])
    (header_size, version, _, _, width, height, _, byte_order, _, _, _, bits_per_pixel, bytes_per_line, _,
     red_mask, green_mask, blue_mask, _, ncolors, _, _, _, x, y, _) = fields
    if version != 7 or bits_per_pixel not in (24, 32):
        sys.exit(f"{source}: unsupported xwd dump (version {version}, {bits_per_pixel} bits per pixel)")
    # The position is signed: a window may stand partly off the screen.
    x, y = struct.unpack(">ii", struct.pack(">II", x, y))
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    if (bits_per_pixel, red_mask, green_mask, blue_mask) == (32, 0xFF0000, 0xFF00, 0xFF):
        # Xvfb's usual layout, four bytes a pixel: taken apart by slices, not pixel by pixel.
        r, g, b = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
        for row in range(height):
            line = pixels[row * bytes_per_line:row * bytes_per_line + width * 4]
            out = bytearray(width * 3)
            out[0::3], out[1::3], out[2::3] = line[r::4], line[g::4], line[b::4]
            rows.append(out)
        return x, y, width, height, rows
    for row in range(height):
        line = pixels[row * bytes_per_line:(row + 1) * bytes_per_line]
        out = bytearray()
        for col in range(width):
            value = int.from_bytes(line[col * step:(col + 1) * step], order)
            out += bytes(((value & red_mask) >> rs, (value & green_mask) >> gs, (value & blue_mask) >> bs))
        rows.append(out)
    return x, y, width, height, rows


def main(target, root, windows):
    _, _, width, height, rows = read_xwd(root)
    for dump in windows:
        x, y, w, h, window_rows = read_xwd(dump)
        for row in range(h):
            if 0 <= y + row < height:
                left, right = max(0, x), min(width, x + w)
                if left < right:
                    rows[y + row][left * 3:right * 3] = window_rows[row][(left - x) * 3:(right - x) * 3]

    def png_chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(target, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(png_chunk(b"IDAT", zlib.compress(b"".join(b"\0" + bytes(r) for r in rows), 6)))
        f.write(png_chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
