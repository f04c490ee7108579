#include "foundation/large_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kMB2 = std::size_t(1) << 21;

// The room asked for: never less than n values, and from 2 MB on a block
// that with the allocator's header fills whole 2 MB pages.
template <class T>
void checkRoom(std::size_t n)
{
    const std::size_t values = largeBufferValues<T>(n);
    EXPECT_GE(values, n) << sizeof(T) << " x " << n;
    if (n * sizeof(T) < kMB2) {
        EXPECT_EQ(values, n) << sizeof(T) << " x " << n;
        return;
    }
    const std::size_t mapped = values * sizeof(T) + 32;
    EXPECT_LT(mapped % kMB2 == 0 ? 0 : kMB2 - mapped % kMB2, sizeof(T) + 1) << sizeof(T) << " x " << n;
    EXPECT_LT(values * sizeof(T) - n * sizeof(T), kMB2) << sizeof(T) << " x " << n;
}

}  // namespace

TEST(LargeBuffers, RoomFillsWholeLargePages)
{
    const std::size_t counts[] = {0, 1, 1000, kMB2 - 1, kMB2, kMB2 + 1, 8 * kMB2 - 16, 8 * kMB2, 256 * 256 * 256,
                                  3 * kMB2 + 12345};
    for (std::size_t n : counts) {
        checkRoom<unsigned char>(n);
        checkRoom<std::uint16_t>(n);
        checkRoom<float>(n);
        checkRoom<double>(n);
    }
}

TEST(LargeBuffers, ReserveKeepsARoomLargeEnoughAndGrowsASmallOne)
{
    std::vector<float> v(100, 2.0f);
    const float* before = v.data();
    reserveLargeBuffer(v, 50);
    EXPECT_EQ(v.data(), before);
    EXPECT_EQ(v.size(), 100u);

    reserveLargeBuffer(v, kMB2);
    EXPECT_TRUE(v.empty());
    EXPECT_GE(v.capacity(), kMB2);
    v.assign(kMB2, 1.0f);   // within the room: no new block
    EXPECT_EQ(v.back(), 1.0f);
}
