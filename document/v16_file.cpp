#include "document/v16_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/large_buffers.h"
#include "foundation/safe_write.h"

#include <QFile>

#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <new>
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

// How often each value occurs, counted piece after piece into four tables
// that are added up now and then (each counts at most a quarter of the values
// between two flushes).
struct ValueCounts {
    std::vector<std::uint32_t> tables;
    std::vector<std::uint64_t> totals;
    qint64 sinceFlush = 0;

    void start()
    {
        tables.assign(4 * 65536, 0);
        totals.assign(65536, 0);
    }
    void add(const std::uint16_t* v, qint64 n)
    {
        constexpr qint64 kFlushAfter = qint64(1) << 32;
        constexpr qint64 kPiece = qint64(1) << 15;
        for (qint64 done = 0; done < n; done += kPiece) {
            const qint64 m = std::min(kPiece, n - done);
            if (sinceFlush + m > kFlushAfter)
                flush();
            std::uint32_t* t = tables.data();
            countValues(v + done, size_t(m), t, t + 65536, t + 2 * 65536, t + 3 * 65536);
            sinceFlush += m;
        }
    }
    void flush()
    {
        for (size_t v = 0; v < 65536; ++v) {
            totals[v] += std::uint64_t(tables[v]) + tables[v + 65536] + tables[v + 2 * 65536] + tables[v + 3 * 65536];
            tables[v] = tables[v + 65536] = tables[v + 2 * 65536] = tables[v + 3 * 65536] = 0;
        }
        sinceFlush = 0;
    }
};

// Volumes from this many values on are counted on a helper where one is free.
constexpr qint64 kHelperValues = qint64(1) << 22;

// A thread that follows a read: it is told how far the read has come and
// works on [where it was, there); finish() waits until it has caught up. One
// that is not finished (a failed read) stops at once when it goes.
class BehindTheRead
{
public:
    BehindTheRead() = default;
    BehindTheRead(const BehindTheRead&) = delete;
    BehindTheRead& operator=(const BehindTheRead&) = delete;
    ~BehindTheRead() { stop(kStopped); }

    void start(std::function<void(qint64 from, qint64 to)> work)
    {
        m_thread = std::thread([this, work = std::move(work)] {
            qint64 done = 0;
            for (;;) {
                const qint64 now = m_reached.load(std::memory_order_acquire);
                if (now == kStopped)
                    return;
                if (now < 0) {   // finished: catch up and end
                    if (-now - 1 > done)
                        work(done, -now - 1);
                    return;
                }
                if (now > done) {
                    work(done, now);
                    done = now;
                } else {
                    m_reached.wait(now, std::memory_order_acquire);
                }
            }
        });
    }
    bool running() const { return m_thread.joinable(); }
    void reached(qint64 done)
    {
        m_reached.store(done, std::memory_order_release);
        m_reached.notify_one();
    }
    void finish() { stop(-m_reached.load() - 1); }

private:
    static constexpr qint64 kStopped = std::numeric_limits<qint64>::min();
    void stop(qint64 mark)
    {
        if (!m_thread.joinable())
            return;
        m_reached.store(mark, std::memory_order_release);
        m_reached.notify_one();
        m_thread.join();
    }
    std::thread m_thread;
    std::atomic<qint64> m_reached{0};
};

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
    // Pieces of 64 KB, small enough to stay in the cache: each is read into
    // `piece` and appended to the volume, so the volume's memory is written
    // once (no zeros first). The values are counted from the volume behind
    // the read, on a thread of their own where a processor stands idle (the
    // counting then costs the read nothing), else piece after piece.
    constexpr qint64 kPiece = qint64(1) << 15;
    std::vector<std::uint16_t> data;
    std::vector<std::uint16_t> piece;
    ValueCounts counted;
    try {
        // In large pages where the system has them: a few hundred page faults instead of 65,000.
        reserveLargeBuffer(data, size_t(count));
        piece.resize(size_t(std::min(kPiece, count)));
        if (counts)
            counted.start();
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    const std::uint16_t* volume = data.data();   // the room stays where it is while it fills
    BehindTheRead behind;
    if (counts && count >= kHelperValues && platform::processorIsFree())
        behind.start([&](qint64 from, qint64 to) { counted.add(volume + from, to - from); });
    for (qint64 done = 0; done < count;) {
        const qint64 n = std::min(kPiece, count - done);
        if (!in.readArray(piece.data(), n)) {
            why = QStringLiteral("ERROR: The 16 bit data file \"%1\" is shorter than its dimensions promise !").arg(path);
            return false;   // the helper, if any, stops with `behind`
        }
        data.insert(data.end(), piece.data(), piece.data() + n);   // within the room reserved
        done += n;
        if (behind.running())
            behind.reached(done);
        else if (counts)
            counted.add(volume + done - n, n);
    }
    if (counts) {
        behind.finish();
        counted.flush();
        counts->swap(counted.totals);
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
