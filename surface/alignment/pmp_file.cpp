/*
 * Reads and writes sets of spherical maps as a four-byte header followed by raw float grids. The
 * reader checks version, count and exact file size before it allocates anything, and fills a local
 * record that is moved to the caller at the end. The writer checks the count and every grid before
 * saveFileSafely starts on the file.
 */
#include "surface/alignment/pmp_file.h"

#include "foundation/binary_stream.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <limits>
#include <new>

namespace {
// 180 x 360 cells of 4 bytes make 259200 bytes per map.
constexpr qint64 kGridBytes = qint64(kSphereGridCells) * 4;
}

PmpReadResult readPmpFile(const QString& fileName, PmpFileRecord& out, QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return PmpReadResult::NotOpened;
    BinaryReader in(&file);
    qint16 version = 0, count = 0;
    in.read(version);
    // Tested before the count is read, so a newer file gets the version message whatever follows
    // in it.
    if (in.ok() && version > kPmpVersion) {
        why = kPmpVersionMessage;
        return PmpReadResult::Refused;
    }
    in.read(count);
    if (!in.ok()) {
        why = QStringLiteral("ERROR: The PMP file \"%1\" is too short to hold its header.").arg(fileName);
        return PmpReadResult::Refused;
    }
    if (count < 0) {
        why = QStringLiteral("ERROR: The PMP file \"%1\" gives %2 maps.").arg(fileName).arg(count);
        return PmpReadResult::Refused;
    }
    // Two maps need 4 + 2 * 259200 = 518404 bytes. The sum is done in 64 bits because 32767 maps
    // come to about 8.5 thousand million. Comparing sizes first keeps a wrong count from causing a
    // huge allocation.
    const qint64 expected = 4 + qint64(count) * kGridBytes;
    if (file.size() != expected) {
        why = QStringLiteral("ERROR: The PMP file \"%1\" holds %2 bytes; %3 maps need %4.")
                  .arg(fileName)
                  .arg(file.size())
                  .arg(count)
                  .arg(expected);
        return PmpReadResult::Refused;
    }
    PmpFileRecord fresh;
    try {
        fresh.maps.assign(size_t(count), SphereGrid(size_t(kSphereGridCells)));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("Insufficient memory!");
        return PmpReadResult::Refused;
    }
    for (SphereGrid& g : fresh.maps)
        in.readArray(g.data(), kSphereGridCells);
    if (!in.ok()) {
        why = QStringLiteral("ERROR: The PMP file \"%1\" can not be read.").arg(fileName);
        return PmpReadResult::Refused;
    }
    out = std::move(fresh);
    return PmpReadResult::Read;
}

bool writePmpFile(const QString& fileName, const std::vector<SphereGrid>& maps, QString& why)
{
    // The count is stored as a qint16; 32768 would turn negative, which readPmpFile refuses.
    if (maps.size() > size_t(std::numeric_limits<qint16>::max())) {
        why = QStringLiteral("a PMP file holds at most 32767 maps");
        return false;
    }
    // writeArray below takes kSphereGridCells values from each grid whatever its size, so a
    // shorter one would be read past its end.
    for (const SphereGrid& g : maps)
        if (g.size() != size_t(kSphereGridCells)) {
            why = QStringLiteral("a spherical map is not a whole 180 x 360 grid");
            return false;
        }
    return saveFileSafely(
        fileName,
        [&](QIODevice& device, QString& w) {
            BinaryWriter o(&device);
            o.write(qint16(kPmpVersion));
            o.write(qint16(maps.size()));
            for (const SphereGrid& g : maps)
                o.writeArray(g.data(), kSphereGridCells);
            // The reason goes into w, and the false result tells saveFileSafely that the content
            // is incomplete.
            if (!o.ok())
                w = QStringLiteral("can not write %1").arg(fileName);
            return o.ok();
        },
        why);
}
