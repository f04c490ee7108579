#pragma once
// Zip archives of the updater tests, written by python's zipfile.

#include "tests/support/python_reference.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Writes a zip with python's zipfile: entries as (name, data); data "<dir>" makes a folder entry,
// "<link>" a symbolic link entry, "<mode:755>text" a Unix file entry with that mode, "<bzip2>text"
// and "<lzma>text" entries of those methods, "<encrypted>text" one marked encrypted. A "\x01"
// in a name is written as a NUL byte.
inline void pythonZip(const QString& path, const QStringList& entries)
{
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import struct, sys, zipfile
encrypted = set()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    args = sys.argv[2:]
    for name, data in zip(args[0::2], args[1::2]):
        methods = {'<bzip2>': zipfile.ZIP_BZIP2, '<lzma>': zipfile.ZIP_LZMA, '<encrypted>': zipfile.ZIP_DEFLATED}
        method = next((m for m in methods if data.startswith(m)), None)
        if method:
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), data[len(method):], methods[method])
            if method == '<encrypted>':
                encrypted.add(name)
        elif data == '<link>':
            info = zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8))
            info.external_attr = (0o120777 << 16)
            z.writestr(info, 'target')
        elif data == '<dir>':
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), '')
        elif data.startswith('<mode:'):
            mode, content = data[6:].split('>', 1)
            info = zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8))
            info.create_system = 3
            info.external_attr = (0o100000 | int(mode, 8)) << 16
            z.writestr(info, content, zipfile.ZIP_DEFLATED)
        else:
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), data, zipfile.ZIP_DEFLATED)
# Encryption flags and NUL bytes patched into the local and central headers.
d = bytearray(open(sys.argv[1], 'rb').read())
with zipfile.ZipFile(sys.argv[1]) as z:
    local = {i.filename: i.header_offset for i in z.infolist()}
    at = z.start_dir
while d[at:at + 4] == b'PK\x01\x02':
    n, e, c = struct.unpack_from('<HHH', d, at + 28)
    name = d[at + 46:at + 46 + n].decode('utf-8')
    for header, flag, start in ((at, 8, at + 46), (local[name], 6, local[name] + 30)):
        if name in encrypted:
            d[header + flag] |= 1
        d[start:start + n] = d[start:start + n].replace(b'\x01', b'\x00')
    at += 46 + n + e + c
open(sys.argv[1], 'wb').write(d)
)"),
                          out, QStringList{path} + entries))
        << out.toStdString();
}
