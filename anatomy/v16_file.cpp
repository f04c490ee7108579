/*
 * Checks the volume, then hands saveFileSafely a callback that writes header and voxels and
 * reports failure through its own text.
 */
#include "anatomy/v16_file.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QIODevice>

#include <limits>

bool writeV16File(const QString& path, const std::uint16_t* data, int dimX, int dimY, int dimZ, QString& why)
{
    // The header stores each dimension as a qint16, so one above 32767 would not survive the cast.
    const int most = std::numeric_limits<qint16>::max();
    if (!data || dimX < 1 || dimY < 1 || dimZ < 1 || dimX > most || dimY > most || dimZ > most) {
        why = QStringLiteral("no valid 16-bit volume to write (%1 x %2 x %3)").arg(dimX).arg(dimY).arg(dimZ);
        return false;
    }
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(dimX));
            out.write(qint16(dimY));
            out.write(qint16(dimZ));
            // The first factor is widened so the voxel count is computed in 64 bits.
            out.writeArray(data, qint64(dimX) * dimY * dimZ);
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}
