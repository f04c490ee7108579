/*
 * Converts between SMP files and surface maps in memory. Reading checks the header first, then
 * takes each map as a record of settings followed by its vertex values, with readRecord deciding
 * by file version which fields are present. Writing has a single layout, the newest, and its field
 * order must stay in step with the version 5 path of readRecord, because nothing in the file marks
 * where a field starts. Both directions work on the stream in sequence, so a field left out or
 * read with the wrong width shifts everything after it.
 */
#include "surface/maps/smp_file.h"

#include "foundation/binary_stream.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <limits>
#include <new>

namespace {

QString damaged(const QString& fileName, const QString& what)
{
    return QStringLiteral("ERROR: \"%1\" is not a readable SMP file: %2.").arg(fileName, what);
}

// Channels are stored red, green, blue, one byte each; the result reports the state of the stream
// after all three.
bool readColor(BinaryReader& in, MapColor& c)
{
    quint8 r = 0, g = 0, b = 0;
    in.read(r);
    in.read(g);
    in.read(b);
    c = {r, g, b};
    return in.ok();
}

void writeColor(BinaryWriter& out, const MapColor& c)
{
    out.write(quint8(c.r));
    out.write(quint8(c.g));
    out.write(quint8(c.b));
}

// Reads the record of one map into `m` (which holds its defaults).
bool readRecord(BinaryReader& in, int version, int headerType, int headerLags, SurfaceMap& m)
{
    // From version 3 on each record has its own type, and the four lag fields follow only for the
    // lag type. Reading them for another type would consume the cluster size and thresholds.
    if (version >= 3) {
        qint32 type = 0;
        in.read(type);
        m.smpType = type;
        if (type == kSmpTypeLags) {
            qint32 v[4] = {};
            for (qint32& x : v)
                in.read(x);
            m.smpNrOfLags = v[0];
            m.smpMinLag = v[1];
            m.smpMaxLag = v[2];
            m.smpCCShowValues = v[3];
        }
    } else {
        // Versions 1 and 2 share one type and lag count over all maps. Lags then start at 0, so a
        // header count of 8 gives the range 0 to 7, and a count of 0 or 1 gives a maximum lag of
        // 0.
        m.smpType = headerType;
        m.smpNrOfLags = headerLags;
        m.smpMaxLag = headerLags > 1 ? headerLags - 1 : 0;
        m.smpMinLag = 0;
        m.smpCCShowValues = 0;
    }
    qint32 clusterSize = 0;
    in.read(clusterSize);
    m.smpClusterSize = clusterSize;
    // Where a version lacks a field, the default already in `m` stays.
    if (version >= 2) {
        qint8 check = 0;
        in.read(check);
        m.smpClusterCheck = std::uint8_t(check);
    }
    in.read(m.smpThreshMin);
    in.read(m.smpThreshMax);
    if (version >= 4) {
        qint32 incl = 0;
        in.read(incl);
        m.smpIncludeGreaterMax = incl;
    }
    qint32 df1 = 0, df2 = 0, reserved = 0, bonferroni = 0;
    in.read(df1);
    in.read(df2);
    // The value is not used, but it must be consumed in version 5 or the Bonferroni value would be
    // read from the wrong four bytes.
    if (version >= 5)
        in.read(reserved);
    in.read(bonferroni);
    m.smpDF1 = df1;
    m.smpDF2 = df2;
    m.smpBonferroniValue = bonferroni;
    if (version >= 2) {
        readColor(in, m.smpColorPosMin);
        readColor(in, m.smpColorPosMax);
    }
    if (version >= 4) {
        readColor(in, m.smpColorNegMin);
        readColor(in, m.smpColorNegMax);
    }
    if (version >= 2) {
        qint8 own = 0;
        in.read(own);
        m.smpUseOwnColors = std::uint8_t(own);
    }
    if (version >= 5)
        in.readZString(m.smpLUTName, kSmpPathLength);
    else
        m.smpLUTName = kSmpDefaultLut;
    if (version >= 2)
        in.read(m.smpTransparency);
    in.readZString(m.smpMapName, kSmpNameLength);
    return in.ok();
}

}  // namespace

// Returns a status for each way the read can end; maps are handed over only with Ok. `firstIndex`
// shifts the default colours, so maps appended to a set of 3 would be read with 3.
SmpReadResult readSmpFile(const QString& fileName, int nrOfVertices, int firstIndex)
{
    SmpReadResult result;
    QFile file(fileName);
    if (!openRegularFile(file)) {
        result.status = SmpReadStatus::CannotOpen;
        return result;
    }
    // Maps read before the damage are dropped, so a damaged file never yields a partial set.
    auto fail = [&](const QString& what) {
        result.status = SmpReadStatus::Damaged;
        result.why = damaged(fileName, what);
        result.maps.clear();
        return result;
    };
    BinaryReader in(&file);
    qint16 version = 0;
    in.read(version);
    if (!in.ok())
        return fail(QStringLiteral("the header is cut short"));
    result.version = version;
    // Tested before any further field is read, since the layout of a newer version is unknown. The
    // version is already in the result for the caller to report.
    if (version > kSmpWrittenVersion) {
        result.status = SmpReadStatus::VersionTooNew;
        return result;
    }
    if (version < 1)
        return fail(QStringLiteral("version %1 is unknown").arg(version));
    qint32 nV = 0;
    in.read(nV);
    if (!in.ok())
        return fail(QStringLiteral("the header is cut short"));
    // Values belong to vertices by position alone, so a file for another vertex count cannot be
    // assigned to this mesh.
    if (nV != nrOfVertices) {
        result.status = SmpReadStatus::VertexCountMismatch;
        return result;
    }
    // From version 3 on, the type and lag count keep these initial values and readRecord ignores
    // them.
    qint16 nrOfMaps = 0, headerType = kSmpTypeT, headerLags = 0;
    in.read(nrOfMaps);
    if (version <= 2) {
        in.read(headerType);
        in.read(headerLags);
    }
    in.readZString(result.srfName, kSmpPathLength);
    if (!in.ok())
        return fail(QStringLiteral("the header is cut short"));
    if (nrOfMaps < 0)
        return fail(QStringLiteral("the map count %1 is negative").arg(nrOfMaps));
    // Every record holds at least its values: check before allocating.
    const qint64 valueBytes = qint64(std::max(0, nV)) * 4;
    const qint64 left = file.size() - in.pos();
    // For example, 4 maps of 40962 vertices need at least 655392 bytes. The product is formed in
    // 64 bits so that large counts cannot overflow.
    if (qint64(nrOfMaps) * valueBytes > left)
        return fail(QStringLiteral("%1 maps of %2 vertices do not fit into the file").arg(nrOfMaps).arg(nV));
    try {
        // No reservation: a record of a mesh without vertices holds no values,
        // so only records actually read may take memory.
        for (int k = 0; k < nrOfMaps; ++k) {
            SurfaceMap m = std::move(newSurfaceMaps(firstIndex + k, 1, false, 0).front());
            if (!readRecord(in, version, headerType, headerLags, m))
                return fail(QStringLiteral("the record of map %1 is cut short").arg(k + 1));
            // The check on the whole file left out the size of the settings, so the remainder is
            // compared again before this map's values are allocated.
            if (file.size() - in.pos() < valueBytes)
                return fail(QStringLiteral("the values of map %1 are cut short").arg(k + 1));
            m.smpData.assign(size_t(std::max(0, nV)), 0.0f);
            if (!in.readArray(m.smpData.data(), nV))
                return fail(QStringLiteral("the values of map %1 are cut short").arg(k + 1));
            result.maps.push_back(std::move(m));
        }
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("there is not enough memory for its maps"));
    }
    result.status = SmpReadStatus::Ok;
    return result;
}

// Both checks on the set come before the file is touched.
bool writeSmpFile(const QString& fileName, const SurfaceMapSet& set, int nrOfVertices, QString& why)
{
    // The map count is stored in 16 bits; a larger one would be written as a different number.
    if (set.smpNrOfMaps() > std::numeric_limits<qint16>::max()) {
        why = QStringLiteral("ERROR: An SMP file holds at most %1 maps; this mesh has %2.")
                  .arg(std::numeric_limits<qint16>::max())
                  .arg(set.smpNrOfMaps());
        return false;
    }
    // writeArray takes nrOfVertices values from every map, so a shorter one would be read past its
    // end. Surplus values of a longer map are not written.
    for (const SurfaceMap& m : set.maps)
        if (qint64(m.smpData.size()) < nrOfVertices) {
            why = QStringLiteral("ERROR: The map \"%1\" holds fewer values than the mesh has vertices.")
                      .arg(m.smpMapName);
            return false;
        }
    return saveFileSafely(
        fileName,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(kSmpWrittenVersion));
            out.write(qint32(nrOfVertices));
            out.write(qint16(set.smpNrOfMaps()));
            // Names are cut to the same lengths that the reader passes as limits when it reads
            // them back.
            out.writeZString(set.smpSRFName.left(kSmpPathLength));
            for (const SurfaceMap& m : set.maps) {
                out.write(qint32(m.smpType));
                // The condition must match the one in readRecord, which expects these four fields
                // for this type alone.
                if (m.smpType == kSmpTypeLags) {
                    out.write(qint32(m.smpNrOfLags));
                    out.write(qint32(m.smpMinLag));
                    out.write(qint32(m.smpMaxLag));
                    out.write(qint32(m.smpCCShowValues));
                }
                out.write(qint32(m.smpClusterSize));
                out.write(qint8(m.smpClusterCheck));
                out.write(m.smpThreshMin);
                out.write(m.smpThreshMax);
                out.write(qint32(m.smpIncludeGreaterMax));
                out.write(qint32(m.smpDF1));
                out.write(qint32(m.smpDF2));
                // Fills the field that readRecord reads into `reserved` and drops.
                out.write(qint32(3));
                out.write(qint32(m.smpBonferroniValue));
                writeColor(out, m.smpColorPosMin);
                writeColor(out, m.smpColorPosMax);
                writeColor(out, m.smpColorNegMin);
                writeColor(out, m.smpColorNegMax);
                out.write(qint8(m.smpUseOwnColors));
                out.writeZString(m.smpLUTName.left(kSmpPathLength));
                out.write(m.smpTransparency);
                out.writeZString(m.smpMapName.left(kSmpNameLength));
                out.writeArray(m.smpData.data(), nrOfVertices);
            }
            // Checked once after all maps; returning false makes the save fail.
            if (!out.ok())
                w = QStringLiteral("Can not open specified SMP file for writing !");
            return out.ok();
        },
        why);
}
