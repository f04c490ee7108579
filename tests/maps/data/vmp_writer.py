# Independent writer of volume-map files for the reader tests, from the
# published field tables only (struct, little-endian).
#   vmp_writer.py ar VERSION PATH [dimz] [resolution] [zstart]
#   vmp_writer.py nr VERSION PATH [magic 0/1] [time points]
#   vmp_writer.py ica 1 PATH
import struct
import sys


def zs(text, limit=None):
    return text.encode('latin-1') + b'\0'


def values(i, n):
    return struct.pack('<%df' % n, *[i * 100 + k * 0.5 for k in range(n)])


def write_ar(path, version, dimz=256, res=1, zstart=30):
    box = (10, 13, 20, 22, zstart, zstart + 1)
    n = 2
    wide = version >= 2
    i16or32 = '<i' if wide else '<h'
    out = struct.pack('<h', version) + struct.pack(i16or32, n)
    if version <= 2:
        out += struct.pack(i16or32, 3) + struct.pack(i16or32, 20)
    for i in range(n):
        mtype = 1 if i == 0 else 3
        if version >= 3:
            out += struct.pack('<i', mtype)
            if mtype == 3:
                out += struct.pack('<4i', 20, 1, 5, 1)
        out += struct.pack(i16or32, 11 + i)
        if wide:
            out += struct.pack('<b', 1)
        out += struct.pack('<2f', 2.5 + i, 7.5 + i)
        if version >= 3:
            out += struct.pack('<i', 0)
        out += struct.pack(i16or32, 30 + i) + struct.pack(i16or32, i)
        if version >= 4:
            out += struct.pack('<i', 2)
        if wide:
            out += struct.pack('<i', 100 + i)
            out += bytes([1, 2, 3 + i, 4, 5, 6])
            if version >= 3:
                out += bytes([7, 8, 9, 10, 11, 12])
            out += struct.pack('<b', 1)
            if version >= 5:
                out += zs('lut%d.olt' % i)
            out += struct.pack('<f', 0.5)
        out += zs('Map %d' % i)
    trailer = (256, 256, dimz) + box + (res,)
    out += struct.pack('<10i' if wide else '<10h', *trailer)
    nvox = (box[1] - box[0] + 1) * (box[3] - box[2] + 1) * (box[5] - box[4] + 1)
    for i in range(n):
        out += values(i, nvox)
    open(path, 'wb').write(out)


def write_nr(path, version, magic=1, T=3):
    n, P = 2, 2
    box = (3, 15, 6, 15, 0, 6)
    res = 3
    out = b''
    if magic:
        out += struct.pack('<I', 0xA1B2C3D4)
    out += struct.pack('<h', version)
    if version >= 3:
        out += struct.pack('<h', 1)
    out += struct.pack('<3i', n, T, P)
    if version >= 4:
        out += struct.pack('<4i', 1, 2, 0, 1)
    out += struct.pack('<7i', *(box + (res,)))
    out += struct.pack('<3i', 256, 256, 256)
    out += zs('run1.vtc') + zs('p.prt') + zs('v.voi')
    for m in range(n):
        mtype = 1 if m == 0 else 3
        if version >= 3:
            out += struct.pack('<i2f', mtype, 2.5 + m, 9.0 + m)
        out += zs('NR %d' % m)
        out += bytes([1, 2, 3 + m, 4, 5, 6])
        if version < 3:
            continue
        out += bytes([7, 8, 9, 10, 11, 12]) + struct.pack('<b', 1)
        if version >= 6:
            out += zs('nr%d.olt' % m)
        out += struct.pack('<f', 0.75)
        if version < 5:
            continue
        if mtype == 3:
            out += struct.pack('<4i', 20, 1, 5, 1)
        out += struct.pack('<ib3i', 7 + m, 1, 0, 40 + m, m)
        out += struct.pack('<b', 1)
        out += struct.pack('<i', 500 + m)
        levels = 2 if m == 0 else 0
        out += struct.pack('<i', levels)
        out += struct.pack('<%df' % (3 * levels), *[0.1 * k for k in range(3 * levels)])
        out += struct.pack('<i', 1 if levels else -1)
    for m in range(n):
        out += struct.pack('<%df' % T, *[m * 10 + t for t in range(T)])
    out += zs('Alpha') + zs('Beta')
    for m in range(n):
        out += struct.pack('<2f', *[m + 0.25 * j for j in range(P)])
    nvox = ((box[1] - box[0]) // res) * ((box[3] - box[2]) // res) * ((box[5] - box[4]) // res)
    for m in range(n):
        out += values(m, nvox)
    open(path, 'wb').write(out)


def write_ica(path):
    A, n, S = 3, 2, 2
    box = (3, 15, 6, 15, 0, 6)
    out = struct.pack('<h3ibb', 1, A, n, S, 1, 0)
    out += struct.pack('<7h', 3, *box)
    for tp, f, d in ((100, 'C:\\data\\s1.fmr', 'd1.prt'), (120, 's2.fmr', 'd2.prt')):
        out += struct.pack('<i', tp) + zs(f) + zs(d)
    for m in range(n):
        out += zs('IC %d' % m) + struct.pack('<3i', 200, 100, 50 + m)
    out += struct.pack('<%df' % (A * n), *([9.0] * (A * n)))
    nvox = 4 * 3 * 2
    out += struct.pack('<%df' % (2 * nvox), *([-1.0] * (2 * nvox)))
    for m in range(n):
        out += values(m, nvox)
    open(path, 'wb').write(out)


kind, version, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rest = [int(a) for a in sys.argv[4:]]
if kind == 'ar':
    write_ar(path, version, *rest)
elif kind == 'nr':
    write_nr(path, version, *rest)
else:
    write_ica(path)
