#pragma once
// Zip archives of the updater tests, written by python's zipfile.

#include "tests/support/python_reference.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Writes a zip with python's zipfile: entries as (name, data); data "<dir>" makes a folder entry,
// "<link>" a symbolic link entry, "<mode:755>text" a Unix file entry with that mode.
inline void pythonZip(const QString& path, const QStringList& entries)
{
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    args = sys.argv[2:]
    for name, data in zip(args[0::2], args[1::2]):
        if data == '<link>':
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
)"),
                          out, QStringList{path} + entries))
        << out.toStdString();
}
