/*
 * Reads and writes volume maps whose parameter records come first, then the shared box, then the
 * value blocks. The version read at the start decides the width of the integers and which fields
 * exist, and since nothing in the file is labelled, one field too many or too few shifts all that
 * follows. Reading builds a local record, proves the announced sizes against the file size, copies
 * the blocks and moves the result out on success. Writing checks the maps first and then produces
 * the version 5 layout through a single save callback.
 */
#include "maps/vmp_file.h"
#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"
#include "maps/vmp_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace {

constexpr int kMaxBoxCoordinate = 65535;

void writeMapRecord(BinaryWriter& out, const VolumeMapAR& m)
{
    // The order and widths must match what readMapRecord expects of version 5. The four lag fields
    // exist just for cross-correlation, so the type has to be written before them.
    out.write(qint32(m.vmpMapType));
    if (m.vmpMapType == kMapTypeCrossCorrelation) {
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
    for (const MapColor& c : {m.vmpColorPosMin, m.vmpColorPosMax, m.vmpColorNegMin, m.vmpColorNegMax})
        writeMapColor(out, c);
    out.write(qint8(m.vmpUseMapColors ? 1 : 0));
    // Cut to the same 399 characters, and the map name below to the same 100, that the reader
    // passes as its limits.
    out.writeZString(m.vmpLUTFileName.left(399));
    out.write(m.vmpOpacity);
    out.writeZString(m.vmpMapName.left(100));
}

int readInt(BinaryReader& in, bool wide)
{
    // Version 1 stores these integers in 16 bits, later versions in 32. Fields that came with a
    // later version are read with wide set to true outright.
    return wide ? readNumber<qint32>(in) : readNumber<qint16>(in);
}

bool readFlag(BinaryReader& in)
{
    return readNumber<qint8>(in) != 0;
}

// One record as the version stores it; fields a version lacks keep m's defaults.
void readMapRecord(BinaryReader& in, int version, const VmpARFileRecord& rec, VolumeMapAR& m)
{
    // Versions 1 and 2 state one type and lag count in the file header, which each map takes over;
    // from version 3 the record carries its own.
    if (version <= 2) {
        m.vmpMapType = rec.headerMapType;
        m.vmpNrOfLags = rec.headerNrOfLags;
    } else {
        m.vmpMapType = readInt(in, true);
        if (m.vmpMapType == kMapTypeCrossCorrelation) {
            m.vmpNrOfLags = readInt(in, true);
            m.vmpLagMin = readInt(in, true);
            m.vmpLagMax = readInt(in, true);
            m.vmpCCOverlay = readInt(in, true);
        }
    }
    const bool wide = version >= 2;
    m.vmpClusterSize = readInt(in, wide);
    if (wide)
        m.vmpClusterCheck = readFlag(in);
    in.read(m.vmpThreshMin);
    in.read(m.vmpThreshMax);
    if (version >= 3)
        m.vmpIncludeValuesGreaterMax = readInt(in, true);
    m.vmpDF1 = readInt(in, wide);
    m.vmpDF2 = readInt(in, wide);
    if (version >= 4)
        m.vmpShowPosNeg = readInt(in, true);
    if (wide) {
        // Version 2 has colours for positive values alone; version 3 inserts the negative pair
        // before the flag, and version 5 the table name before the opacity.
        m.vmpFDRNrOfPValues = readInt(in, true);
        m.vmpColorPosMin = readMapColor(in);
        m.vmpColorPosMax = readMapColor(in);
        if (version >= 3) {
            m.vmpColorNegMin = readMapColor(in);
            m.vmpColorNegMax = readMapColor(in);
        }
        m.vmpUseMapColors = readFlag(in);
        if (version >= 5)
            in.readZString(m.vmpLUTFileName, 399);
        in.read(m.vmpOpacity);
    }
    in.readZString(m.vmpMapName, 100);
}

// The value blocks from the reader's position. On a little-endian host the
// file is mapped and copied once into each map, which spares filling the
// blocks with zeros first (three 256^3 maps are 200 MB).
void readBlocks(QFile& file, BinaryReader& in, std::int64_t voxels, std::vector<VolumeMapAR>& maps, int threads)
{
    const qint64 bytes = voxels * 4 * qint64(maps.size());
    // Mapped bytes are used as they lie, which suits a little-endian host alone. Where mapping is
    // not possible or fails, the blocks go through the reader instead.
    uchar* mapped = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? file.map(in.pos(), bytes) : nullptr;
    if (mapped == nullptr) {
        for (VolumeMapAR& m : maps) {
            m.vmpData.resize(size_t(voxels));
            in.readArray(m.vmpData.data(), voxels);
        }
        return;
    }
    // One map a worker: each copy is bound by page faults and memory.
    const int workers = std::clamp(threads, 1, int(maps.size()));
    auto copyMaps = [&](int w) {
        // Each worker strides through the maps: with 3 workers and 7 maps, worker 1 copies maps 1
        // and 4. No map is touched by two workers, so no lock is needed.
        for (size_t i = size_t(w); i < maps.size(); i += size_t(workers)) {
            // The block may sit at any byte offset (the names before it vary
            // in length); the range copy moves bytes and never loads through it.
            const auto* first = reinterpret_cast<const float*>(mapped + qint64(i) * voxels * 4);
            maps[i].vmpData.assign(first, first + voxels);
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w)
        pool.emplace_back(copyMaps, w);
    // The calling thread takes share 0, so one worker means no extra thread at all.
    copyMaps(0);
    // All copies must be finished before the unmap, which takes away the memory they read from.
    for (std::thread& t : pool)
        t.join();
    file.unmap(mapped);
}

bool boxIsSound(const VmpFileHeader& h)
{
    // Ends are inclusive, so equal start and end is a box one voxel thick. With coordinates up to
    // 65535 an edge has at most 65536 voxels and a box at most 2^48, which is why the voxel count
    // is kept in 64 bits.
    for (const auto& [s, e] : {std::pair{h.xStart, h.xEnd}, std::pair{h.yStart, h.yEnd}, std::pair{h.zStart, h.zEnd}})
        if (s < 0 || e < s || e > kMaxBoxCoordinate)
            return false;
    return true;
}

}  // namespace

VmpReadStatus readVmpFileAR(const QString& path, int firstIndex, VmpARFileRecord& out, QString& why, int threads)
{
    QFile file(path);
    const qint64 size = openMapFile(file, why);
    if (size < 0)
        return VmpReadStatus::CannotOpen;
    BinaryReader in(&file);
    VmpARFileRecord rec;
    qint16 version16 = 0;
    if (!in.read(version16)) {
        why = QStringLiteral("the file is too short for a VMP header");
        return VmpReadStatus::Failed;
    }
    // Compared as unsigned, because the first half of the native magic number, 0xC3D4, is negative
    // as an int16. It becomes 50132 here and lands in the branch for foreign versions, where all
    // four bytes are read again.
    const int version = quint16(version16) > 5 ? 6 : version16;
    if (version > 5) {
        quint32 magic = 0;
        if (in.seek(0) && in.read(magic) && magic == kVmpMagic)
            return VmpReadStatus::NativeLayout;
        why = QStringLiteral("version %1").arg(quint16(version16));
        return VmpReadStatus::UnsupportedVersion;
    }
    rec.version = version;
    const bool wide = version >= 2;
    const int n = readInt(in, wide);
    if (version <= 2) {
        rec.headerMapType = readInt(in, wide);
        rec.headerNrOfLags = readInt(in, wide);
    }
    if (!in.ok()) {
        why = QStringLiteral("the file is too short for a VMP header");
        return VmpReadStatus::Failed;
    }
    if (n == 0)
        return VmpReadStatus::NoMaps;
    // Every record holds at least its name's zero byte and a few numbers.
    if (n < 0 || qint64(n) * 11 > size) {
        why = QStringLiteral("the file can not hold the %1 maps its header announces").arg(n);
        return VmpReadStatus::Failed;
    }
    rec.maps.reserve(size_t(n));
    for (int i = 0; i < n && in.ok(); ++i) {
        // Defaults are set before the record is read, so fields the version lacks keep values that
        // suit the map's index in the store.
        rec.maps.push_back(newVolumeMapAR(firstIndex + i));
        readMapRecord(in, version, rec, rec.maps.back());
    }
    VmpFileHeader& h = rec.header;
    for (int* v : {&h.dimX, &h.dimY, &h.dimZ, &h.xStart, &h.xEnd, &h.yStart, &h.yEnd, &h.zStart, &h.zEnd,
                   &h.resolution})
        *v = readInt(in, wide);
    if (!in.ok()) {
        why = QStringLiteral("the file ends inside its map records");
        return VmpReadStatus::Failed;
    }
    if (!boxIsSound(h)) {
        why = QStringLiteral("the map box %1-%2, %3-%4, %5-%6 is not a box of voxels")
                  .arg(h.xStart).arg(h.xEnd).arg(h.yStart).arg(h.yEnd).arg(h.zStart).arg(h.zEnd);
        return VmpReadStatus::Failed;
    }
    // Both ends count, hence the + 1: x 10-19, y 0-4 and z 3-3 hold 10 * 5 * 1 = 50 voxels, or 200
    // bytes a map.
    const std::int64_t voxels = (std::int64_t(h.xEnd) - h.xStart + 1) * (std::int64_t(h.yEnd) - h.yStart + 1) *
                                (std::int64_t(h.zEnd) - h.zStart + 1);
    // Must come before readBlocks, which sizes its vectors from this count. Bytes beyond the last
    // block are tolerated.
    if (size - in.pos() < voxels * 4 * n) {
        why = QStringLiteral("the file is shorter than its %1 maps of %2 voxels").arg(n).arg(voxels);
        return VmpReadStatus::Failed;
    }
    readBlocks(file, in, voxels, rec.maps, threads);
    if (!in.ok()) {
        why = QStringLiteral("the file is shorter than its maps");
        return VmpReadStatus::Failed;
    }
    // Reached on success alone, so the caller's record survives a failed read.
    out = std::move(rec);
    return VmpReadStatus::Read;
}

bool writeVmpFileVersion5(const QString& path, const std::vector<VolumeMapAR>& maps, const VmpFileHeader& h,
                          QString& why)
{
    const std::int64_t nx = std::int64_t(h.xEnd) - h.xStart + 1, ny = std::int64_t(h.yEnd) - h.yStart + 1,
                       nz = std::int64_t(h.zEnd) - h.zStart + 1;
    if (nx < 1 || ny < 1 || nz < 1) {
        why = QStringLiteral("the map box is empty");
        return false;
    }
    // Each block is written at its vector's own length while the reader derives that length from
    // the box, so the two must agree. Testing here also refuses a bad map before the save begins.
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
            // An empty list is written with count 0, which the reader answers with NoMaps.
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

QString unreadableMapFile(const QString& path, const QString& why)
{
    // Adds the final full stop itself, so why should come without one.
    return QStringLiteral("ERROR: Can not read map file \"%1\":\n%2.").arg(QFileInfo(path).fileName(), why);
}
