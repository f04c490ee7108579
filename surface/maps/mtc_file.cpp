/*
 * Reads and writes MTC files: a little-endian header with two zero-terminated names, followed by
 * one block of float values per vertex, each block holding that vertex's time points in order. A
 * header is probed first, and the counts and header size it yields are then handed to the reader,
 * which uses them to compute where each vertex's values lie. The reader works from a memory
 * mapping of the file and falls back to seek and read when there is none. Reading whole files goes
 * through the same reader, so both paths share its size and range checks. Failures come back as a
 * false or status result with the reason in a string.
 */
#include "surface/maps/mtc_file.h"

#include "foundation/binary_stream.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A name longer than this is taken for a damaged file.
constexpr int kMaxMtcNameLength = 1 << 20;

// Bytes of the values; counts too large for any file give the largest size.
qint64 dataBytes(const MtcHeader& h)
{
    // The product stays below 2^62 and can't overflow, but times 4 it could. The capped result
    // makes the callers' "file too short" comparison fail such a header.
    const qint64 values = qint64(h.NrOfVertices) * qint64(h.NrOfTimePoints);  // both below 2^31
    return values > std::numeric_limits<qint64>::max() / 4 ? std::numeric_limits<qint64>::max() : values * 4;
}

// Swaps in place, and only on big-endian hosts; elsewhere the loop is compiled out.
void toHostOrder(float* values, qint64 count)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qint64 i = 0; i < count; ++i)
            values[i] = qFromLittleEndian(values[i]);
    } else {
        (void)values;
        (void)count;
    }
}

}  // namespace

QString mtcNewerVersionMessage()
{
    return QStringLiteral(
        "ERROR: Found more recent file version than supported with this version of Cerebrix ZN. Please upgrade to "
        "latest program version.");
}

std::int64_t mtcHeaderSizeFor(const QString& vtcName, const QString& protocolName)
{
    // Version 4, two counts 8, each name plus its terminating zero, then 25 for six 4-byte fields
    // and the tail byte. Names of 5 and 0 characters give 4 + 8 + 6 + 1 + 25 = 44. Must change
    // together with the fields written in writeMtcFile.
    return 4 + 8 + (vtcName.toLatin1().size() + 1) + (protocolName.toLatin1().size() + 1) + 25;
}

MtcStatus readMtcFileHeader(const QString& path, MtcHeader& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path);
        return MtcStatus::CannotOpen;
    }
    BinaryReader in(&file);
    // Filled locally and moved to out at the very end, so a failed probe leaves the caller's
    // header untouched.
    MtcHeader h;
    qint32 version = 0, vertices = 0, points = 0, delay = 0, size = 0, offset = 0;
    qint8 tail = 0;
    in.read(version);
    // Tested before the rest is read, because a newer layout may not match the reads below.
    if (in.ok() && version > kMtcFileVersion) {
        why = mtcNewerVersionMessage();
        return MtcStatus::NewerVersion;
    }
    in.read(vertices);
    in.read(points);
    in.readZString(h.SourceVTCFile, kMaxMtcNameLength);
    in.readZString(h.LinkedProtocolFile, kMaxMtcNameLength);
    in.read(delay);
    in.read(h.TR);
    in.read(h.HemoDelta);
    in.read(h.HemoTau);
    in.read(size);
    in.read(offset);
    in.read(tail);
    if (!in.ok()) {
        why = QStringLiteral("the file ends inside its header");
        return MtcStatus::Damaged;
    }
    if (version < 0 || vertices < 0 || points < 0) {
        why = QStringLiteral("negative version or count in the header");
        return MtcStatus::Damaged;
    }
    // Without vertices or time points the other count is not bounded by the file.
    if (vertices == 0 || points == 0) {
        why = QStringLiteral("the header names %1 vertices and %2 time points").arg(vertices).arg(points);
        return MtcStatus::Damaged;
    }
    h.Version = version;
    h.NrOfVertices = vertices;
    h.NrOfTimePoints = points;
    h.HemoDelay = delay;
    h.SegmentSize = size;
    h.SegmentOffset = offset;
    h.TailByte = tail;
    h.HeaderSize = in.pos();
    // Surplus bytes after the values are accepted, missing ones are not: 3 vertices x 2 time
    // points need at least 24 bytes after the header.
    if (file.size() - h.HeaderSize < dataBytes(h)) {
        why = QStringLiteral("the file holds fewer values than its %1 vertices x %2 time points")
                  .arg(vertices)
                  .arg(points);
        return MtcStatus::Damaged;
    }
    out = std::move(h);
    return MtcStatus::Ok;
}

bool readMtcData(const QString& path, const MtcHeader& header, std::vector<float>& out, QString& why)
{
    MtcReader reader;
    if (!reader.open(path, header, why))
        return false;
    // Swapped into out only after a complete read, so the caller's old values survive a failure.
    std::vector<float> values;
    try {
        values.resize(size_t(header.NrOfVertices) * size_t(header.NrOfTimePoints));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    if (!values.empty() && !reader.readVertices(0, header.NrOfVertices, values.data(), why))
        return false;
    out.swap(values);
    return true;
}

MtcReader::~MtcReader()
{
    if (m_mapped)
        m_file.unmap(const_cast<uchar*>(m_mapped));
}

bool MtcReader::open(const QString& path, const MtcHeader& header, QString& why)
{
    // The reader can be reopened; the old mapping has to go before the file is closed and renamed.
    if (m_mapped)
        m_file.unmap(const_cast<uchar*>(m_mapped));
    m_mapped = nullptr;
    m_file.close();
    m_file.setFileName(path);
    if (!openRegularFile(m_file)) {
        why = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path);
        return false;
    }
    // The header may come from an earlier probe, so the file's present size is checked against it
    // again.
    if (header.NrOfVertices < 0 || header.NrOfTimePoints < 0 ||
        m_file.size() - header.HeaderSize < dataBytes(header)) {
        why = QStringLiteral("ERROR: The MTC file \"%1\" is shorter than its header promises.").arg(path);
        m_file.close();
        return false;
    }
    m_header = header;
    // A failed mapping is no error: the null pointer sends readVertices to seek and read.
    if (m_file.size() > 0)
        m_mapped = m_file.map(0, m_file.size());
    return true;
}

bool MtcReader::readVertices(int first, int count, float* out, QString& why)
{
    // Summed in 64 bits so that a large first plus count can't wrap past the check.
    if (first < 0 || count < 0 || qint64(first) + count > m_header.NrOfVertices) {
        why = QStringLiteral("ERROR: Vertex %1 lies outside the %2 vertices of the MTC file.")
                  .arg(first < 0 ? first : first + std::max(count, 1) - 1)
                  .arg(m_header.NrOfVertices);
        return false;
    }
    // Bytes per vertex. With 2 time points and a 44-byte header, vertex 1 starts at 44 + 8 = 52.
    const qint64 row = qint64(m_header.NrOfTimePoints) * 4;
    const qint64 bytes = row * count;
    if (bytes == 0)
        return true;
    if (m_mapped) {
        // Copied bytewise because the name lengths can leave the values at an offset that isn't
        // float-aligned.
        std::memcpy(out, m_mapped + m_header.HeaderSize + row * first, size_t(bytes));
    } else if (!m_file.seek(m_header.HeaderSize + row * first) ||
        m_file.read(reinterpret_cast<char*>(out), bytes) != bytes) {
        why = QStringLiteral("ERROR: Unable to read the time courses of the MTC file \"%1\".").arg(m_file.fileName());
        return false;
    }
    toHostOrder(out, bytes / 4);
    return true;
}

bool MtcReader::readVertex(int v, float* out, QString& why)
{
    return readVertices(v, 1, out, why);
}

// Adds to sums without clearing or dividing; the caller supplies NrOfTimePoints initialised
// doubles. A failed read leaves them unchanged.
bool MtcReader::addVertex(int v, double* sums, QString& why)
{
    m_row.resize(size_t(m_header.NrOfTimePoints));
    if (!readVertex(v, m_row.data(), why))
        return false;
    for (size_t t = 0; t < m_row.size(); ++t)
        sums[t] += m_row[t];
    return true;
}

bool writeMtcFile(const QString& path, MtcHeader& header, const float* data, QString& why)
{
    const qint64 count = qint64(header.NrOfVertices) * qint64(header.NrOfTimePoints);
    if (count > 0 && !data) {
        why = QStringLiteral("ERROR: No time course data to write.");
        return false;
    }
    const bool ok = saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint32(kMtcFileVersion));
            out.write(qint32(header.NrOfVertices));
            out.write(qint32(header.NrOfTimePoints));
            out.writeZString(header.SourceVTCFile);
            out.writeZString(header.LinkedProtocolFile);
            out.write(qint32(header.HemoDelay));
            out.write(header.TR);
            out.write(header.HemoDelta);
            out.write(header.HemoTau);
            out.write(qint32(header.SegmentSize));
            out.write(qint32(header.SegmentOffset));
            out.write(qint8(1));
            if (count > 0)
                out.writeArray(data, count);
            if (!out.ok())
                w = QStringLiteral("ERROR: Unable to write the MTC file \"%1\".").arg(path);
            return out.ok();
        },
        why);
    // The caller's header takes on the written version, tail byte and size only after success, so
    // it can then be used to open the new file.
    if (ok) {
        header.Version = kMtcFileVersion;
        header.TailByte = 1;
        header.HeaderSize = mtcHeaderSizeFor(header.SourceVTCFile, header.LinkedProtocolFile);
    }
    return ok;
}
