#include "document/v16_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/large_buffers.h"
#include "foundation/safe_write.h"
#include "foundation/value_counts.h"
#include "platform/platform.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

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

// Central boxes from this many values on are shared with a helper thread.
constexpr qint64 kHelperValues = qint64(1) << 19;

// Counts the values of the central box's rows as the read brings them in.
// The rows are taken in file order, a few at a time, by whoever is free: a
// helper thread behind the read, and the reader itself when the helper falls
// behind (a busy machine, where the helper gets no processor) and once the
// read is done. So an idle processor takes the counting off the read, and a
// busy one costs no more than counting piece after piece.
class CentralCount
{
public:
    CentralCount(const V16CentralBox& box, int dimX, int dimY, const std::uint16_t* volume)
        : m_box(box), m_dimX(dimX), m_dimY(dimY), m_volume(volume),
          m_rows(box.count() > 0 ? qint64(box.z1 - box.z0) * (box.y1 - box.y0) : 0), m_nextY(box.y0),
          m_nextZ(box.z0), m_nextStart((qint64(box.z0) * dimY + box.y0) * dimX + box.x0)
    {
    }
    CentralCount(const CentralCount&) = delete;
    CentralCount& operator=(const CentralCount&) = delete;
    ~CentralCount() { stopHelper(); }

    // Where no thread can be had, the reader counts alone.
    void startHelper()
    {
        try {
            m_helper = std::thread([this] { helperLoop(); });
        } catch (const std::system_error&) {
        }
    }
    // The voxels up to `reached` are in: their rows may be counted. Throws
    // std::bad_alloc, as finish() does.
    void reached(qint64 reached)
    {
        // Walks the rows' ends one after another (no division a row).
        qint64 rows = m_arrivedRows;
        while (rows < m_rows && m_nextStart + width() <= reached) {
            ++rows;
            if (++m_nextY == m_box.y1) {
                m_nextY = m_box.y0;
                ++m_nextZ;
            }
            m_nextStart = (qint64(m_nextZ) * m_dimY + m_nextY) * m_dimX + m_box.x0;
        }
        if (rows == m_arrivedRows)
            return;
        m_arrivedRows = rows;
        if (!m_helper.joinable()) {
            while (takeRows(rows, m_ownCounts)) {
            }
            return;
        }
        // Told a megabyte at a time (or at the end): waking it more often costs more than it counts.
        if (rows == m_rows || m_nextStart - m_told >= kTellEvery) {
            m_told = m_nextStart;
            m_arrived.store(rows, std::memory_order_release);
            m_arrived.notify_one();
        }
        // A helper that lags far behind (it has no processor) gets help.
        while ((rows - m_next.load(std::memory_order_relaxed)) * width() > kLagValues && takeRows(rows, m_ownCounts)) {
        }
    }
    // Every row is in: counts what is left beside the helper and returns the counts.
    std::vector<std::uint64_t> finish()
    {
        while (takeRows(m_rows, m_ownCounts)) {
        }
        std::vector<std::uint64_t> totals(65536, 0);
        if (m_helper.joinable()) {
            m_arrived.store(m_rows, std::memory_order_release);   // nothing is left to wait for
            m_arrived.notify_one();
            m_helper.join();
            m_helperCounts.addTo(totals);
        }
        m_ownCounts.addTo(totals);
        return totals;
    }

private:
    static constexpr qint64 kStopped = std::numeric_limits<qint64>::min();
    static constexpr qint64 kTellEvery = qint64(1) << 19;   // values
    static constexpr qint64 kLagValues = 4 * kTellEvery;    // arrived, not taken, before the reader helps
    static constexpr qint64 kTake = 16;                     // rows claimed at a time
    // Rows are asked for this far ahead of the one counted: the processor's
    // own prefetch does not follow the gaps between the box's rows, and a
    // count that waits on memory at each row start takes three times as long.
    static constexpr qint64 kPrefetchRows = 4;

    void helperLoop()
    {
        try {
            m_helperCounts.start();
        } catch (const std::bad_alloc&) {
            return;   // the reader counts alone
        }
        for (;;) {
            const qint64 arrived = m_arrived.load(std::memory_order_acquire);
            while (takeRows(arrived, m_helperCounts)) {
            }
            if (arrived == kStopped || m_next.load(std::memory_order_relaxed) >= m_rows)
                return;
            m_arrived.wait(arrived, std::memory_order_acquire);
        }
    }
    qint64 width() const { return m_box.x1 - m_box.x0; }
    void prefetchRow(qint64 r) const
    {
        const char* p = reinterpret_cast<const char*>(m_volume + rowStart(r));
        for (qint64 b = 0; b < width() * qint64(sizeof(std::uint16_t)); b += 64)
            __builtin_prefetch(p + b);
    }
    qint64 rowStart(qint64 r) const
    {
        const qint64 across = m_box.y1 - m_box.y0;
        return ((m_box.z0 + r / across) * m_dimY + m_box.y0 + r % across) * m_dimX + m_box.x0;
    }
    // Claims up to kTake of the rows below `arrived` not taken yet and counts
    // them; false when there are none.
    bool takeRows(qint64 arrived, ValueCountTables& counts)
    {
        if (!counts.started() && m_next.load(std::memory_order_relaxed) < arrived)
            counts.start();
        qint64 r = m_next.load(std::memory_order_relaxed);
        qint64 n = 0;
        do {
            if (r >= arrived)
                return false;
            n = std::min(kTake, arrived - r);
        } while (!m_next.compare_exchange_weak(r, r + n, std::memory_order_relaxed));
        for (qint64 i = r; i < r + n; ++i) {
            if (i + kPrefetchRows < arrived)
                prefetchRow(i + kPrefetchRows);
            counts.add(m_volume + rowStart(i), size_t(width()));
        }
        return true;
    }
    // A failed read: the helper ends at once.
    void stopHelper()
    {
        if (!m_helper.joinable())
            return;
        m_arrived.store(kStopped, std::memory_order_release);
        m_arrived.notify_one();
        m_helper.join();
    }

    V16CentralBox m_box;
    qint64 m_dimX, m_dimY;
    const std::uint16_t* m_volume;
    qint64 m_rows;
    qint64 m_arrivedRows = 0;   // the reader's own: the rows in, and where the next one starts
    int m_nextY, m_nextZ;
    qint64 m_nextStart;
    qint64 m_told = 0;
    std::atomic<qint64> m_arrived{0};   // rows the helper may count
    std::atomic<qint64> m_next{0};      // the first row nobody has taken
    ValueCountTables m_helperCounts, m_ownCounts;
    std::thread m_helper;
};

}   // namespace

V16CentralBox centralV16Box(int dimX, int dimY, int dimZ)
{
    V16CentralBox b;
    b.x0 = int(0.25 * dimX);
    b.x1 = int(0.75 * dimX);
    b.y0 = int(0.25 * dimY);
    b.y1 = int(0.75 * dimY);
    b.z0 = dimZ > 15 ? int(0.25 * dimZ) : 0;
    b.z1 = dimZ > 15 ? int(0.75 * dimZ) : dimZ;
    return b;
}

bool readV16File(const QString& path, GrowingVolume<std::uint16_t>& voxels, int& dimX, int& dimY, int& dimZ,
                 QString& why, std::vector<std::uint64_t>* centralCounts)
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
    // Chunks of 2 MB (a large page each): each is made room for in the volume
    // (its values unset: the read fills them at once) and read into straight
    // away, which costs less than reading through a small buffer and copying.
    // The central box's values are counted from the volume behind the read
    // (CentralCount).
    constexpr qint64 kChunk = qint64(1) << 20;
    GrowingVolume<std::uint16_t> data;
    try {
        // In large pages where the system has them: a few hundred page faults instead of 65,000.
        reserveLargeBuffer(data, size_t(count));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    const std::uint16_t* volume = data.data();   // the room stays where it is while it fills
    std::optional<CentralCount> central;
    const V16CentralBox box = centralV16Box(d[0], d[1], d[2]);
    if (centralCounts) {
        central.emplace(box, d[0], d[1], volume);
        // On one processor the helper would only take turns with the read.
        if (box.count() >= kHelperValues && platform::usableProcessorCount() > 1)
            central->startHelper();
    }
    try {
        for (qint64 done = 0; done < count;) {
            const qint64 n = std::min(kChunk, count - done);
            growUnset(data, size_t(done + n));   // within the room reserved: the volume stays where it is
            if (!in.readArray(data.data() + done, n)) {
                why = QStringLiteral("ERROR: The 16 bit data file \"%1\" is shorter than its dimensions promise !")
                          .arg(path);
                return false;   // the helper, if any, stops with `central`
            }
            done += n;
            if (central)
                central->reached(done);
        }
        if (central)
            *centralCounts = central->finish();
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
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
