#include "maps/vmp_file.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QIODevice>

#include <cstdint>

namespace {

void writeMapRecord(BinaryWriter& out, const VolumeMapAR& m)
{
    out.write(qint32(m.vmpMapType));
    if (m.vmpMapType == 3) {
        out.write(qint32(m.vmpNrOfLags));
        out.write(qint32(m.vmpLagMin));
        out.write(qint32(m.vmpLagMax));
        out.write(qint32(m.vmpCCOverlay));
    }
    out.write(qint32(m.vmpClusterSize));
    out.write(qint8(m.vmpClusterCheck ? 1 : 0));
    out.write(m.vmpThreshMin);
    out.write(m.vmpThreshMax);
    out.write(qint32(m.vmpIncludeValuesGreaterMax));
    out.write(qint32(m.vmpDF1));
    out.write(qint32(m.vmpDF2));
    out.write(qint32(m.vmpShowPosNeg));
    out.write(qint32(m.vmpFDRNrOfPValues));
    for (const MapColor& c : {m.vmpColorPosMin, m.vmpColorPosMax, m.vmpColorNegMin, m.vmpColorNegMax}) {
        out.write(quint8(c.r));
        out.write(quint8(c.g));
        out.write(quint8(c.b));
    }
    out.write(qint8(m.vmpUseMapColors ? 1 : 0));
    out.writeZString(m.vmpLUTFileName.left(399));
    out.write(m.vmpOpacity);
    out.writeZString(m.vmpMapName);
}

}  // namespace

bool writeVmpFileVersion5(const QString& path, const std::vector<VolumeMapAR>& maps, const VmpFileHeader& h,
                          QString& why)
{
    const std::int64_t nx = std::int64_t(h.xEnd) - h.xStart + 1, ny = std::int64_t(h.yEnd) - h.yStart + 1,
                       nz = std::int64_t(h.zEnd) - h.zStart + 1;
    if (nx < 1 || ny < 1 || nz < 1) {
        why = QStringLiteral("the map box is empty");
        return false;
    }
    for (const VolumeMapAR& m : maps)
        if (std::int64_t(m.vmpData.size()) != nx * ny * nz) {
            why = QStringLiteral("map \"%1\" does not fill its box").arg(m.vmpMapName);
            return false;
        }
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(5));
            out.write(qint32(maps.size()));
            for (const VolumeMapAR& m : maps)
                writeMapRecord(out, m);
            for (int v : {h.dimX, h.dimY, h.dimZ, h.xStart, h.xEnd, h.yStart, h.yEnd, h.zStart, h.zEnd, h.resolution})
                out.write(qint32(v));
            for (const VolumeMapAR& m : maps)
                out.writeArray(m.vmpData.data(), qint64(m.vmpData.size()));
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}
