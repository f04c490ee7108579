#include "document/v16_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <new>

namespace {

// Opens the file and reads its three dimensions.
bool openV16(QFile& file, const QString& path, qint16 (&d)[3], QString& why)
{
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Can not open specified 16 bit \"%1\" data file !").arg(path);
        return false;
    }
    BinaryReader in(&file);
    if (!in.read(d[0]) || !in.read(d[1]) || !in.read(d[2])) {
        why = QStringLiteral("ERROR: The 16 bit data file \"%1\" is too short !").arg(path);
        return false;
    }
    if (d[0] < 1 || d[1] < 1 || d[2] < 1) {
        why = QStringLiteral("ERROR: The 16 bit data file \"%1\" has invalid dimensions !").arg(path);
        return false;
    }
    return true;
}

}   // namespace

bool readV16File(const QString& path, std::vector<std::uint16_t>& voxels, int& dimX, int& dimY, int& dimZ,
                 QString& why)
{
    QFile file(path);
    qint16 d[3] = {0, 0, 0};
    if (!openV16(file, path, d, why))
        return false;
    const qint64 count = qint64(d[0]) * d[1] * d[2];
    if (file.size() - file.pos() < count * 2) {
        why = QStringLiteral("ERROR: The 16 bit data file \"%1\" is shorter than its dimensions promise !").arg(path);
        return false;
    }
    BinaryReader in(&file);   // continues behind the header
    std::vector<std::uint16_t> data;
    try {
        data.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    if (!in.readArray(data.data(), count)) {
        why = QStringLiteral("ERROR: The 16 bit data file \"%1\" is shorter than its dimensions promise !").arg(path);
        return false;
    }
    voxels.swap(data);
    dimX = d[0];
    dimY = d[1];
    dimZ = d[2];
    return true;
}

bool readV16Dimensions(const QString& path, int& dimX, int& dimY, int& dimZ, QString& why)
{
    QFile file(path);
    qint16 d[3] = {0, 0, 0};
    if (!openV16(file, path, d, why))
        return false;
    dimX = d[0];
    dimY = d[1];
    dimZ = d[2];
    return true;
}

bool writeV16File(const QString& path, const std::uint16_t* voxels, int dimX, int dimY, int dimZ, QString& why)
{
    if (!voxels || dimX < 1 || dimY < 1 || dimZ < 1 || dimX > 32767 || dimY > 32767 || dimZ > 32767) {
        why = QStringLiteral("ERROR: No 16 bit data to save in \"%1\" !").arg(path);
        return false;
    }
    const qint64 count = qint64(dimX) * dimY * dimZ;
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(dimX));
            out.write(qint16(dimY));
            out.write(qint16(dimZ));
            out.writeArray(voxels, count);
            if (!out.ok())
                w = QStringLiteral("writing the voxels failed");
            return out.ok();
        },
        why);
}
