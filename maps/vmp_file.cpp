#include "maps/vmp_file.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QIODevice>

#include <cstdint>

namespace {

void writeMapRecord(BinaryWriter& out, const VolumeMapAR& m)
{
    out.write(qint32(m.Type));
    if (m.Type == 3) {
        out.write(qint32(m.NrOfLags));
        out.write(qint32(m.MinLag));
        out.write(qint32(m.MaxLag));
        out.write(qint32(m.ShowCorrelation));
    }
    out.write(qint32(m.ClusterSize));
    out.write(qint8(m.UseClusterSize ? 1 : 0));
    out.write(m.ThresholdMin);
    out.write(m.ThresholdMax);
    out.write(qint32(m.IncludeValuesGreaterThreshMax));
    out.write(qint32(m.DF1));
    out.write(qint32(m.DF2));
    out.write(qint32(m.ShowPosNegValues));
    out.write(qint32(m.NrOfFDRVoxels));
    const int colours[12] = {m.ColorPosR,    m.ColorPosG,    m.ColorPosB,    m.ColorPosMaxR,
                             m.ColorPosMaxG, m.ColorPosMaxB, m.ColorNegR,    m.ColorNegG,
                             m.ColorNegB,    m.ColorNegMaxR, m.ColorNegMaxG, m.ColorNegMaxB};
    for (int c : colours)
        out.write(quint8(c));
    out.write(qint8(m.UseOwnColors ? 1 : 0));
    out.writeZString(m.LUTName.left(399));
    out.write(m.TransparentColorFactor);
    out.writeZString(m.Name);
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
        if (std::int64_t(m.Data.size()) != nx * ny * nz) {
            why = QStringLiteral("map \"%1\" does not fill its box").arg(m.Name);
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
                out.writeArray(m.Data.data(), qint64(m.Data.size()));
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}
