/*
 * Blocks pass through a ring in which block b uses room b % rooms. A producer gets its room from
 * room(), fills it without the lock and posts it with ready(); the thread in run() takes the
 * posted blocks strictly by number and frees each room by advancing the written count. One mutex
 * and one condition variable carry the signals both ways. finish() lets the thread drain what is
 * ready, while the destructor makes it skip the rest.
 */
#include "import/creation/background_writer.h"

#include <QByteArray>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include "foundation/large_buffers.h"

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

bool writeLittleEndianValues(QIODevice& out, const std::uint16_t* values, std::size_t count)
{
    // A little-endian host already holds the bytes in file order, so they go out without a copy;
    // otherwise a swapped copy is built first. A short write counts as failure.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        const qint64 bytes = qint64(count) * 2;
        return out.write(reinterpret_cast<const char*>(values), bytes) == bytes;
    } else {
        QByteArray b(qsizetype(count) * 2, Qt::Uninitialized);
        for (std::size_t k = 0; k < count; ++k)
            qToLittleEndian(values[k], b.data() + 2 * k);
        return out.write(b) == b.size();
    }
}

struct BackgroundWriter::State {
    QIODevice* device = nullptr;
    std::size_t roomValues = 0;
    int rooms = 1;
    std::unique_ptr<std::uint16_t[]> ring;
    // Per room: the block filled into it and its count, once ready.
    std::vector<long long> readyBlock;
    std::vector<std::size_t> readyCount;
    std::mutex lock;
    std::condition_variable changed;
    long long written = 0;   // blocks done: written, or dropped after a failure
    std::atomic<long long> writtenSoFar{0};   // the same, read without the lock
    bool closing = false;    // no more blocks come
    bool failed = false;
    std::thread thread;

    std::size_t slot(long long block) const { return std::size_t(block % rooms); }
    // Compares the full block number because blocks share rooms: with 4 rooms, blocks 1 and 5 both
    // map to slot 1.
    bool isReady(long long block) const { return readyBlock[slot(block)] == block; }

    void run()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // Closing alone does not end the loop: ready blocks are still handled, and the thread
            // returns at the first block that is not ready.
            changed.wait(guard, [&] { return closing || isReady(written); });
            if (!isReady(written))
                return;
            const std::size_t room = slot(written);
            const std::uint16_t* values = ring.get() + room * roomValues;
            const std::size_t count = readyCount[room];
            const bool skip = failed;
            // The device write runs unlocked, so producers can post and claim other rooms
            // meanwhile; this room stays untouched until written advances.
            guard.unlock();
            bool ok = true;
            if (!skip) {
                try {
                    ok = writeLittleEndianValues(*device, values, count);
                } catch (...) {
                    ok = false;
                }
            }
            guard.lock();
            readyBlock[room] = -1;
            failed = failed || !ok;
            // Advances after a failure too, or producers waiting in room() would never wake.
            ++written;
            writtenSoFar = written;
            changed.notify_all();
        }
    }
};

BackgroundWriter::BackgroundWriter(QIODevice& device, std::size_t roomValues, int rooms)
    : m_state(std::make_unique<State>())
{
    m_state->device = &device;
    m_state->roomValues = roomValues;
    m_state->rooms = std::max(rooms, 1);
    m_state->readyBlock.assign(std::size_t(m_state->rooms), -1);
    m_state->readyCount.assign(std::size_t(m_state->rooms), 0);
    const std::size_t values = roomValues * std::size_t(m_state->rooms);
    m_state->ring.reset(new std::uint16_t[values]);
    // In large pages, so that the first touch of the ring costs little.
    adviseLargePages(m_state->ring.get(), values * sizeof(std::uint16_t));
    // Started last, since run() uses the fields set above.
    State* s = m_state.get();
    m_state->thread = std::thread([s] { s->run(); });
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->failed = true;   // unless finished: what is left is not written
        m_state->closing = true;
        m_state->changed.notify_all();
    }
    if (m_state->thread.joinable())
        m_state->thread.join();
}

std::uint16_t* BackgroundWriter::room(long long block)
{
    State& s = *m_state;
    // With 4 rooms, block 5 needs written to be at least 2, so that block 1 has left slot 1. The
    // atomic count spares the lock when that already holds.
    if (s.writtenSoFar.load() <= block - s.rooms) {
        std::unique_lock<std::mutex> guard(s.lock);
        s.changed.wait(guard, [&] { return s.written > block - s.rooms; });
    }
    return s.ring.get() + s.slot(block) * s.roomValues;
}

void BackgroundWriter::ready(long long block, std::size_t count)
{
    State& s = *m_state;
    const std::lock_guard<std::mutex> guard(s.lock);
    s.readyBlock[s.slot(block)] = block;
    s.readyCount[s.slot(block)] = std::min(count, s.roomValues);
    s.changed.notify_all();
}

bool BackgroundWriter::finish()
{
    {
        const std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->closing = true;
        m_state->changed.notify_all();
    }
    // Once joined, the thread is no longer joinable, so the destructor after finish() does not
    // join again.
    if (m_state->thread.joinable())
        m_state->thread.join();
    return !m_state->failed;
}
