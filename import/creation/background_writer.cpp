#include "import/creation/background_writer.h"

#include <QByteArray>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include "import/creation/large_buffers.h"

#include <algorithm>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

bool writeLittleEndianValues(QIODevice& out, const std::uint16_t* values, std::size_t count)
{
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
    struct Block {
        const std::uint16_t* values;
        std::size_t count;
    };
    QIODevice* device = nullptr;
    std::size_t roomValues = 0;
    int rooms = 1;
    std::unique_ptr<std::uint16_t[]> ring;
    long long queued = 0;    // blocks queued
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> blocks;
    long long written = 0;   // blocks done: written, or dropped after a failure
    bool closing = false;    // no more blocks come
    bool failed = false;
    std::thread thread;

    void run()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return closing || !blocks.empty(); });
            if (blocks.empty())
                return;
            const Block b = blocks.front();
            const bool skip = failed;
            guard.unlock();
            bool ok = true;
            if (!skip) {
                try {
                    ok = writeLittleEndianValues(*device, b.values, b.count);
                } catch (...) {
                    ok = false;
                }
            }
            guard.lock();
            blocks.pop_front();
            failed = failed || !ok;
            ++written;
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
    const std::size_t values = roomValues * std::size_t(m_state->rooms);
    m_state->ring.reset(new std::uint16_t[values]);
    // In large pages, so that the first touch of the ring costs little.
    adviseLargePages(m_state->ring.get(), values * sizeof(std::uint16_t));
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
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return s.written > block - s.rooms; });
    return s.ring.get() + std::size_t(block % s.rooms) * s.roomValues;
}

void BackgroundWriter::queue(std::size_t count)
{
    State& s = *m_state;
    const std::lock_guard<std::mutex> guard(s.lock);
    s.blocks.push_back({s.ring.get() + std::size_t(s.queued % s.rooms) * s.roomValues, std::min(count, s.roomValues)});
    ++s.queued;
    s.changed.notify_all();
}

bool BackgroundWriter::finish()
{
    {
        const std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->closing = true;
        m_state->changed.notify_all();
    }
    if (m_state->thread.joinable())
        m_state->thread.join();
    return !m_state->failed;
}
