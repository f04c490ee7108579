"""Independent SSM and S2S writer and reader for the mapping file tests.

SSM (little-endian): int16 version, int32 entry count, int32 second vertex
count (version 2 only), int32 entries. S2S: "FileVersion: 1", "NrOfEntries: n",
an empty line, then per entry "subject"  "path".

Usage:
  ssm_fixtures.py write DIR      the fixture files
  ssm_fixtures.py read FILE      version, counts and entries of an SSM file
  ssm_fixtures.py s2s FILE       subject and path per entry of an S2S file
"""
import os
import re
import struct
import sys


def ssm(path, version, count, second, entries):
    out = struct.pack('<hi', version, count)
    if version >= 2:
        out += struct.pack('<i', second)
    out += struct.pack('<%di' % len(entries), *entries)
    with open(path, 'wb') as f:
        f.write(out)


def main():
    mode, target = sys.argv[1], sys.argv[2]
    if mode == 'write':
        d = target
        ssm(d + '/v2.ssm', 2, 4, 4, [3, 2, 1, 0])
        ssm(d + '/v1.ssm', 1, 4, 0, [1, 1, 2, 3])
        ssm(d + '/v3.ssm', 3, 4, 4, [0, 1, 2, 3])
        ssm(d + '/short.ssm', 2, 4, 4, [0, 1, 2])
        ssm(d + '/long.ssm', 2, 4, 4, [0, 1, 2, 3, 0])
        ssm(d + '/outside.ssm', 2, 4, 4, [0, 1, 4, 3])
        ssm(d + '/negative.ssm', 1, 4, 0, [0, -1, 2, 3])
        ssm(d + '/count.ssm', 2, 5, 4, [0, 1, 2, 3, 0])
        ssm(d + '/second.ssm', 2, 4, 5, [0, 1, 2, 3])
        ssm(d + '/S1.ssm', 2, 4, 4, [0, 1, 2, 3])
        os.makedirs(d + '/sub', exist_ok=True)
        ssm(d + '/sub/S3.ssm', 2, 4, 4, [0, 1, 2, 3])
        with open(d + '/group.s2s', 'w') as f:
            f.write('FileVersion: 1\nNrOfEntries: 4\n\n')
            f.write('"S1"  "./S1.ssm"\n"S3"  "./sub/../sub/S3.ssm"\n"S4"  "IdentityMapping"\n')
            f.write('"S1"  "%s/sub/S3.ssm"\n"S9"  "./S1.ssm"\n' % d)
    elif mode == 'read':
        data = open(target, 'rb').read()
        version, count = struct.unpack_from('<hi', data, 0)
        pos = 6
        second = -1
        if version >= 2:
            second, = struct.unpack_from('<i', data, pos)
            pos += 4
        entries = struct.unpack_from('<%di' % count, data, pos)
        assert pos + 4 * count == len(data), 'size'
        print(version, count, second, len(data))
        print(*entries)
    elif mode == 's2s':
        text = open(target).read()
        lines = text.split('\n')
        assert lines[0] == 'FileVersion: 1' and lines[2] == '', lines[:3]
        n = int(lines[1].split(':')[1])
        pairs = re.findall(r'^"([^"]*)"  "([^"]*)"$', text, re.M)
        assert len(pairs) == n
        for s, p in pairs:
            print(s, p)


if __name__ == '__main__':
    main()
