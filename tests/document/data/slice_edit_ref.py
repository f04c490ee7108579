# Reference for the slice order and orientation edits of a tiny functional
# project (S slices, V volumes, R x C images) with its slice images (an AMR
# whose images are twice the slice size), written and judged with numpy and PIL.
#   slice_edit_ref.py make <folder> <format> <R> <C>
#   slice_edit_ref.py check <folder> <format> <R> <C> <op> [args]
# "check" reads the edited files, applies numpy's flip / rot90 / roll (or the
# slice reordering) to the original data and prints the number of differing
# samples and of differing image pixels.
import io
import struct
import sys

import numpy as np
from PIL import Image

S, V = 4, 3
mode, folder, fmt, R, C = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
PREFIX = "run-" if fmt == 1 else "run"


def original_data():
    rng = np.random.default_rng(7)
    return rng.integers(-3000, 30000, size=(S, V, R, C)).astype("<i2")


def original_images():
    rng = np.random.default_rng(11)
    return rng.integers(10, 226, size=(S, 2 * R, 2 * C)).astype(np.uint8)


def palette():
    return [v for k in range(256) for v in (k, 255 - k, k // 2)]


def write_data(data):
    if fmt == 1:
        for s in range(S):
            with open(f"{folder}/{PREFIX}{s + 1}.stc", "wb") as f:
                f.write(struct.pack("<hh", R, C) + data[s].tobytes())
    else:
        with open(f"{folder}/{PREFIX}.stc", "wb") as f:
            f.write(data.tobytes())


def read_data():
    if fmt == 1:
        out = []
        for s in range(S):
            raw = open(f"{folder}/{PREFIX}{s + 1}.stc", "rb").read()
            assert struct.unpack_from("<hh", raw) == (R, C)
            out.append(np.frombuffer(raw[4:], "<i2").reshape(V, R, C))
        return np.stack(out)
    return np.frombuffer(open(f"{folder}/{PREFIX}.stc", "rb").read(), "<i2").reshape(S, V, R, C)


def write_amr(images):
    parts = [struct.pack("<h", S)]
    for img in images:
        p = Image.fromarray(img, "P")
        p.putpalette(palette())
        buf = io.BytesIO()
        p.save(buf, "BMP")
        parts.append(buf.getvalue())
    with open(f"{folder}/anat.amr", "wb") as f:
        f.write(b"".join(parts))


def read_amr():
    raw = open(f"{folder}/anat.amr", "rb").read()
    n = struct.unpack_from("<h", raw)[0]
    pos, out = 2, []
    for _ in range(n):
        size = struct.unpack_from("<I", raw, pos + 2)[0]
        out.append(np.array(Image.open(io.BytesIO(raw[pos:pos + size]))))
        pos += size
    return np.stack(out)


def edit_image(a, op, args, scale):
    if op == "flip":
        return np.flip(a, 1 if args[0] == "lr" else 0)
    if op == "rotate":
        return np.rot90(a, int(args[0]) // 90)
    if op == "shift":
        s, axis, wrap = int(args[0]) * scale, 1 if args[1] == "1" else 0, args[2] == "1"
        out = np.roll(a, s, axis)
        if not wrap:
            idx = [slice(None)] * 2
            idx[axis] = slice(0, s) if s > 0 else slice(s, None)
            out[tuple(idx)] = 0
        return out
    raise ValueError(op)


def expected(op, args):
    data, images = original_data(), original_images()
    if op in ("reverse", "uninterleave"):
        h = (S + 1) // 2
        order = list(range(S - 1, -1, -1)) if op == "reverse" else [i // 2 if i % 2 == 0 else h + i // 2 for i in range(S)]
        return data[order], images[order]
    new_data = np.stack([np.stack([edit_image(data[s, v], op, args, 1) for v in range(V)]) for s in range(S)])
    new_images = np.stack([edit_image(images[s], op, args, 2) for s in range(S)])
    return new_data, new_images


if mode == "make":
    write_data(original_data())
    write_amr(original_images())
else:
    want_data, want_images = expected(sys.argv[6], sys.argv[7:])
    print(int(np.count_nonzero(read_data() != want_data)), int(np.count_nonzero(read_amr() != want_images)))
