# Independent writer of AMR test files from the documented layout: int16
# slice count, then complete 8-bit BMP files back to back (written here byte
# by byte after the BMP standard, bottom-up rows padded to 4 bytes).
# amr_golden.py <folder>. Pixel (x, y) of slice s has index (10 + 3x + 7y + 11s) % 256
# (base 200 instead of 10 in markers.amr).
import struct
import sys

out = sys.argv[1]


def palette(count):
    # Entry k is (k, 255 - k, k // 2).
    return b"".join(struct.pack("<BBBB", k // 2, 255 - k, k, 0) for k in range(count))


def bmp(width, height, pixels, colours):
    stride = (width + 3) // 4 * 4
    rows = b"".join(bytes(pixels[y][x] for x in range(width)) + b"\0" * (stride - width)
                    for y in reversed(range(height)))
    table = palette(colours)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, colours, 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + table + rows


def slice_pixels(width, height, s, limit, base=10):
    return [[(base + 3 * x + 7 * y + 11 * s) % limit for x in range(width)] for y in range(height)]


def amr(slices):
    return struct.pack("<h", len(slices)) + b"".join(slices)


def write(name, data):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)


W, H = 6, 5
write("three.amr", amr([bmp(W, H, slice_pixels(W, H, s, 256), 256) for s in range(3)]))
write("short_palette.amr", amr([bmp(W, H, slice_pixels(W, H, 0, 100), 100)]))
full = amr([bmp(W, H, slice_pixels(W, H, s, 256), 256) for s in range(3)])
write("truncated.amr", full[:-20])
# Indices 200 to 243: marker colours among them.
write("markers.amr", amr([bmp(W, H, slice_pixels(W, H, 0, 256, 200), 256)]))
write("zero.amr", struct.pack("<h", 0))
# A run-length coded slice of a few bytes that claims 4096 x 4096 pixels.
runs = b"\x00\x01"
rle_info = struct.pack("<IiiHHIIiiII", 40, 4096, 4096, 1, 8, 1, len(runs), 2835, 2835, 2, 0)
rle_table = palette(2)
rle_offset = 14 + 40 + len(rle_table)
write("rle_claims_huge.amr", amr([struct.pack("<2sIHHI", b"BM", rle_offset + len(runs), 0, 0, rle_offset)
                                  + rle_info + rle_table + runs]))
