/*
 * Gives access to the samples of single voxels or runs of voxels, held in memory or in a file. A
 * source has to be set first; every read then checks its range, and memory wins if both are set.
 * File samples come straight from the mapping, or through one shared row buffer that the next read
 * overwrites.
 */
#include "spatial/vtc_samples.h"

#include "foundation/regular_file.h"

#include <QtEndian>

#include <algorithm>

VtcSamples::~VtcSamples()
{
    // Runs before the members are destroyed, so the file object still exists when its mapping is
    // released.
    if (m_mapped != nullptr)
        m_file.unmap(m_mapped);
}

void VtcSamples::useMemory(const std::uint16_t* data, size_t count)
{
    m_memory = data;
    m_count = count;
}

bool VtcSamples::openFile(const QString& path, qint64 headerSize, QString& why)
{
    m_file.setFileName(path);
    if (path.isEmpty() || !openRegularFile(m_file, kAnyFileSize, QIODevice::Unbuffered)) {
        why = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path);
        return false;
    }
    m_size = m_file.size();
    m_headerSize = std::max<qint64>(0, headerSize);
    // A mapped file is read in place (no copy); otherwise by blocks.
    m_mapped = m_size > 0 ? m_file.map(0, m_size) : nullptr;
    return true;
}

const char* VtcSamples::fileRows(qint64 first, qint64 count, int n, QString& why)
{
    const qint64 bytes = count * n * 2;
    // With a header of 52 bytes and 100 volumes, voxels 3 and 4 start at 52 + 600 = 652 and need
    // 400 bytes, so the file must hold at least 1052.
    const qint64 at = m_headerSize + first * n * 2;
    const char* block = nullptr;
    if (first >= 0 && count > 0 && at + bytes <= m_size && m_mapped != nullptr) {
        block = reinterpret_cast<const char*>(m_mapped) + at;
    } else if (first >= 0 && count > 0 && at + bytes <= m_size) {
        // The buffer only grows, so repeated reads of equal size do not allocate again.
        if (m_row.size() < size_t(bytes))
            m_row.resize(size_t(bytes));
        if (m_file.seek(at) && m_file.read(m_row.data(), bytes) == bytes)
            block = m_row.data();
    }
    if (block == nullptr)
        why = QStringLiteral("ERROR: The file \"%1\" ends before the values of voxel %2.")
                  .arg(m_file.fileName())
                  .arg(first + count - 1);
    return block;
}

const char* VtcSamples::fileRow(qint64 index, int n)
{
    const qint64 bytes = qint64(n) * 2;
    const qint64 at = m_headerSize + index * bytes;
    if (index < 0 || at < m_headerSize || at + bytes > m_size)
        return nullptr;
    if (m_mapped != nullptr)
        return reinterpret_cast<const char*>(m_mapped) + at;
    if (m_row.size() < size_t(bytes))
        m_row.resize(size_t(bytes));
    if (!m_file.seek(at) || m_file.read(m_row.data(), bytes) != bytes)
        return nullptr;
    return m_row.data();
}

bool VtcSamples::read(qint64 index, int n, std::int16_t* out, QString& why)
{
    if (m_memory != nullptr) {
        // The sign is tested first because a negative index would turn into a huge number in the
        // unsigned product.
        if (index < 0 || size_t(index + 1) * size_t(n) > m_count) {
            why = QStringLiteral("ERROR: The time-course data end before voxel %1.").arg(index);
            return false;
        }
        const std::uint16_t* s = m_memory + size_t(index) * size_t(n);
        // The document stores the samples as unsigned; the cast restores the sign, so 65535
        // becomes -1.
        for (int t = 0; t < n; ++t)
            out[t] = static_cast<std::int16_t>(s[t]);
        return true;
    }
    const char* row = m_file.isOpen() ? fileRow(index, n) : nullptr;
    if (row == nullptr) {
        why = QStringLiteral("ERROR: The file \"%1\" ends before the values of voxel %2.").arg(m_file.fileName()).arg(index);
        return false;
    }
    // Converts byte by byte order and at any address, since the length of the names in the header
    // can put the samples at an odd offset.
    for (int t = 0; t < n; ++t)
        out[t] = qFromLittleEndian<qint16>(row + 2 * t);
    return true;
}

const char* VtcSamples::rowBytes(qint64 index, int n, QString& why)
{
    if (m_memory != nullptr) {
        if (index < 0 || size_t(index + 1) * size_t(n) > m_count) {
            why = QStringLiteral("ERROR: The time-course data end before voxel %1.").arg(index);
            return nullptr;
        }
        return reinterpret_cast<const char*>(m_memory + size_t(index) * size_t(n));
    }
    const char* row = m_file.isOpen() ? fileRow(index, n) : nullptr;
    if (row == nullptr)
        why = QStringLiteral("ERROR: The file \"%1\" ends before the values of voxel %2.").arg(m_file.fileName()).arg(index);
    return row;
}

bool VtcSamples::addTo(qint64 index, int n, std::int64_t* sums, QString& why)
{
    // Reading into a temporary row first leaves the sums unchanged when the voxel can not be read.
    std::vector<std::int16_t> v(size_t(std::max(n, 0)));
    if (!read(index, n, v.data(), why))
        return false;
    for (int t = 0; t < n; ++t)
        sums[t] += v[size_t(t)];
    return true;
}


const char* VtcSamples::rows(qint64 first, qint64 count, int n, QString& why)
{
    // Without an opened file the recorded size is 0, so the range check there fails and reports
    // the error.
    if (m_memory == nullptr)
        return fileRows(first, count, n, why);
    if (first < 0 || count <= 0 || size_t(first + count) * size_t(n) > m_count) {
        why = QStringLiteral("ERROR: The time-course data end before voxel %1.").arg(first + count - 1);
        return nullptr;
    }
    return reinterpret_cast<const char*>(m_memory + size_t(first) * size_t(n));
}
