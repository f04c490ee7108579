#include "surface/mtc/mtc_header.h"
#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"

#include <QFile>

bool readMtcHeader(const QString& path, MtcHeader& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Unable to open referenced MTC file > %1 <").arg(path);
        return false;
    }
    BinaryReader in(&file);
    MtcHeader h;
    qint32 version = 0, vertices = 0, points = 0, delay = 0, size = 0, offset = 0;
    qint8 resolution = 0;
    in.read(version);
    in.read(vertices);
    in.read(points);
    in.readZString(h.SourceVTCFile, 4096);
    in.readZString(h.LinkedProtocolFile, 4096);
    in.read(delay);
    in.read(h.TR);
    in.read(h.HemoDelta);
    in.read(h.HemoTau);
    in.read(size);
    in.read(offset);
    in.read(resolution);
    if (!in.ok()) {
        why = QStringLiteral("ERROR: The MTC file \"%1\" ends inside its header.").arg(path);
        return false;
    }
    h.Version = version;
    h.NrOfVertices = vertices;
    h.NrOfTimePoints = points;
    h.HemoDelay = delay;
    h.SegmentSize = size;
    h.SegmentOffset = offset;
    h.ProtocolTimeResolution = resolution;
    h.HeaderSize = in.pos();
    out = std::move(h);
    return true;
}
