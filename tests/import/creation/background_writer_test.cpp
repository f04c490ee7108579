// The writer thread of the slice data: blocks in block order whatever the
// order and threads they are filled in, a ring room
// given out again only once its block is written, and a failed write
// reported, never hung on.

#include "import/creation/background_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Takes `room` bytes, a little slowly, then refuses.
class SlowDevice : public QIODevice {
public:
    explicit SlowDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (qint64(bytes.size()) + n > m_room)
            return -1;
        bytes.append(data, n);
        return n;
    }

private:
    qint64 m_room;
};

TEST(BackgroundWriter, BlocksArriveInOrderThroughTheRingAndAFailedWriteIsReported)
{
    constexpr int kBlocks = 8, kValues = 300;
    const struct {
        const char* name;
        qint64 room;
        bool ok;
    } cases[] = {{"room for all", 1 << 20, true}, {"full after two blocks", 2 * kValues * 2, false}, {"no room", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlowDevice device(c.room);
        {
            BackgroundWriter writer(device, kValues, 3);
            for (int b = 0; b < kBlocks; ++b) {
                std::uint16_t* room = writer.room(b);
                for (int k = 0; k < kValues; ++k)
                    room[k] = std::uint16_t(b * 1000 + k);
                writer.ready(b, b == kBlocks - 1 ? kValues / 2 : kValues);   // the last block is short
            }
            EXPECT_EQ(writer.finish(), c.ok);
        }
        if (!c.ok) {
            EXPECT_LE(device.bytes.size(), c.room);
            continue;
        }
        ASSERT_EQ(device.bytes.size(), ((kBlocks - 1) * kValues + kValues / 2) * 2);
        int wrong = 0;
        for (int k = 0; k < int(device.bytes.size()) / 2; ++k) {
            const int value = quint8(device.bytes[2 * k]) | (quint8(device.bytes[2 * k + 1]) << 8);
            wrong += value == (k / kValues) * 1000 + k % kValues ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Blocks taken from a shared counter by several threads, filled at uneven
// speeds and so made ready out of order, arrive in block order; with more
// threads than rooms nobody waits for ever.
TEST(BackgroundWriter, BlocksFilledOutOfOrderOnSeveralThreadsArriveInOrder)
{
    constexpr int kBlocks = 40, kValues = 64;
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        BackgroundWriter writer(device, kValues, 4);
        std::atomic<int> next{0};
        std::vector<std::thread> fillers;
        for (int t = 0; t < threads; ++t)
            fillers.emplace_back([&] {
                for (int b = next++; b < kBlocks; b = next++) {
                    std::uint16_t* room = writer.room(b);
                    std::this_thread::sleep_for(std::chrono::microseconds((b * 7919) % 5 * 300));
                    for (int k = 0; k < kValues; ++k)
                        room[k] = std::uint16_t(b * kValues + k);
                    writer.ready(b, kValues);
                }
            });
        for (std::thread& f : fillers)
            f.join();
        ASSERT_TRUE(writer.finish());
        const QByteArray& bytes = device.data();
        ASSERT_EQ(bytes.size(), kBlocks * kValues * 2);
        int wrong = 0;
        for (int k = 0; k < kBlocks * kValues; ++k)
            wrong += (quint8(bytes[2 * k]) | (quint8(bytes[2 * k + 1]) << 8)) == k ? 0 : 1;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BackgroundWriter, LeavingBeforeTheEndNeitherHangsNorWritesHalfBlocks)
{
    SlowDevice device(1 << 30);
    {
        BackgroundWriter writer(device, 1000, 200);
        for (int b = 0; b < 200; ++b) {
            (void)writer.room(b);
            writer.ready(b, 1000);
        }
    }   // no finish: the blocks not yet begun are dropped
    EXPECT_EQ(device.bytes.size() % 2000, 0);
    EXPECT_LT(device.bytes.size(), 200 * 2000);
}

}  // namespace
