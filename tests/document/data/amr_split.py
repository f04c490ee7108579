# Splits an AMR file into its BMPs by the documented layout (int16 count,
# then BMP files whose header gives their size) and opens each with PIL.
# Prints the count, then per slice: width height colours, then the palette
# entries 0, 9, 10, 225, 226, 245, 255 as r g b, then the pixel indices
# row by row. amr_split.py <file>
import io
import struct
import sys

from PIL import Image

data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<h", data, 0)[0]
pos = 2
print(count)
for s in range(count):
    assert data[pos:pos + 2] == b"BM"
    size = struct.unpack_from("<I", data, pos + 2)[0]
    image = Image.open(io.BytesIO(data[pos:pos + size]))
    image.load()
    pos += size
    pal = image.getpalette()
    assert image.mode == "P", image.mode
    print(image.width, image.height, len(pal) // 3)
    print(*[v for k in (0, 9, 10, 225, 226, 245, 255) for v in pal[3 * k:3 * k + 3]])
    print(*list(image.getdata()))
assert pos == len(data), "nothing after the last slice"
