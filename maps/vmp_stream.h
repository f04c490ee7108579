#pragma once

// Small field helpers shared by the two VMP layouts' readers and writers.

#include "foundation/binary_stream.h"
#include "foundation/regular_file.h"
#include "maps/map_store.h"

#include <QFile>

// Opens a map file (its name set) for reading: its size, or -1 with the
// file's own error.
inline qint64 openMapFile(QFile& file, QString& why)
{
    if (!openRegularFile(file)) {
        why = file.errorString();
        return -1;
    }
    return file.size();
}

inline MapColor readMapColor(BinaryReader& in)
{
    quint8 r = 0, g = 0, b = 0;
    in.read(r);
    in.read(g);
    in.read(b);
    return {r, g, b};
}

inline void writeMapColor(BinaryWriter& out, const MapColor& c)
{
    out.write(quint8(c.r));
    out.write(quint8(c.g));
    out.write(quint8(c.b));
}

// A number of the given type read from the stream; 0 once the stream has failed.
template <typename T>
T readNumber(BinaryReader& in)
{
    T v = 0;
    in.read(v);
    return v;
}
