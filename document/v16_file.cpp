#include "document/v16_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/large_buffers.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <algorithm>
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

// Adds how often each value occurs in v[0 .. n) to four tables, so that runs
// of one value (the background) do not wait on one counter.
void countValues(const std::uint16_t* v, std::size_t n, std::uint32_t* t0, std::uint32_t* t1, std::uint32_t* t2,
                 std::uint32_t* t3)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++t0[v[i]];
        ++t1[v[i + 1]];
        ++t2[v[i + 2]];
        ++t3[v[i + 3]];
    }
    for (; i < n; ++i)
        ++t0[v[i]];
}

}   // namespace

bool readV16File(const QString& path, std::vector<std::uint16_t>& voxels, int& dimX, int& dimY, int& dimZ,
                 QString& why, std::vector<std::uint64_t>* counts)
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
    // Pieces of 64 KB, small enough to stay in the cache: each is read into `piece`,
    // counted there and appended to the volume, so the volume's memory is
    // written once (no zeros first).
    constexpr qint64 kPiece = qint64(1) << 15;
    std::vector<std::uint16_t> data;
    std::vector<std::uint16_t> piece;
    std::vector<std::uint32_t> tables;
    std::vector<std::uint64_t> totals;
    try {
        // In large pages where the system has them: a few hundred page faults instead of 65,000.
        reserveLargeBuffer(data, size_t(count));
        piece.resize(size_t(std::min(kPiece, count)));
        if (counts) {
            tables.assign(4 * 65536, 0);
            totals.assign(65536, 0);
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    // Each table counts at most a quarter of the values between flushes.
    constexpr qint64 kFlushAfter = qint64(1) << 32;
    qint64 sinceFlush = 0;
    const auto flush = [&] {
        for (size_t v = 0; v < 65536; ++v) {
            totals[v] += std::uint64_t(tables[v]) + tables[v + 65536] + tables[v + 2 * 65536] + tables[v + 3 * 65536];
            tables[v] = tables[v + 65536] = tables[v + 2 * 65536] = tables[v + 3 * 65536] = 0;
        }
        sinceFlush = 0;
    };
    for (qint64 done = 0; done < count;) {
        const qint64 n = std::min(kPiece, count - done);
        if (!in.readArray(piece.data(), n)) {
            why = QStringLiteral("ERROR: The 16 bit data file \"%1\" is shorter than its dimensions promise !").arg(path);
            return false;
        }
        if (counts) {
            if (sinceFlush + n > kFlushAfter)
                flush();
            std::uint32_t* t = tables.data();
            countValues(piece.data(), size_t(n), t, t + 65536, t + 2 * 65536, t + 3 * 65536);
            sinceFlush += n;
        }
        data.insert(data.end(), piece.data(), piece.data() + n);   // within the room reserved
        done += n;
    }
    if (counts) {
        flush();
        counts->swap(totals);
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
