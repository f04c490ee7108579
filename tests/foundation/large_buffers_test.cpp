#include "foundation/large_buffers.h"
#include "tests/support/address_space_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

namespace {

constexpr std::size_t kMB2 = std::size_t(1) << 21;
constexpr std::size_t kSmallPage = 4096;

// The room asked for: never less than n values, and from 2 MB on a block that
// the allocator maps as whole 2 MB pages. Where the block lies comes from the
// allocator itself: a block of this size has a mapping of its own that starts
// on the small page holding the block's start and ends with its usable room.
template <class T>
void checkRoom(std::size_t n)
{
    const std::size_t values = largeBufferValues<T>(n);
    EXPECT_GE(values, n) << sizeof(T) << " x " << n;
    if (n * sizeof(T) < kMB2) {
        EXPECT_EQ(values, n) << sizeof(T) << " x " << n;
        return;
    }
    EXPECT_LT(values * sizeof(T) - n * sizeof(T), kMB2) << sizeof(T) << " x " << n;
#if defined(__GLIBC__)
    // The allocator's own mapping: not under AddressSanitizer, which brings
    // an allocator of its own.
    if (kAddressSanitizer)
        return;
    // Blocks from 1 MB on get a mapping of their own, as they do until a freed
    // one has raised the allocator's threshold.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::vector<T> v;
    v.reserve(values);
    const auto start = reinterpret_cast<std::uintptr_t>(v.data());
    const std::size_t mapped = start % kSmallPage + ::malloc_usable_size(v.data());
    EXPECT_EQ(mapped % kMB2, 0u) << sizeof(T) << " x " << n << ": " << mapped << " bytes mapped";
    // No whole small page of the mapping is left out of the room.
    EXPECT_LT(mapped - values * sizeof(T), kSmallPage) << sizeof(T) << " x " << n;
#endif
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

// Growth gives zeros over stale values, except inside an UnsetGrowth scope of
// the growing thread, which leaves what the room held; a scope open on another
// thread, or one that has ended, changes nothing here.
TEST(LargeBuffers, AGrowingVolumeLeavesValuesUnsetOnlyInsideItsThreadsScope)
{
    constexpr std::size_t n = 4096;
    GrowingVolume<std::uint16_t> v;
    v.reserve(n);
    const auto stale = [&] {
        v.assign(n, 0xBEEF);
        v.clear();   // the room keeps its values
    };
    const auto zeros = [&] { return std::count(v.begin(), v.end(), std::uint16_t(0)); };

    stale();
    v.resize(n);
    EXPECT_EQ(zeros(), std::ptrdiff_t(n));

    stale();
    {
        const UnsetGrowth scope;
        {
            const UnsetGrowth nested;
        }
        v.resize(n / 2);
        v.resize(n, 7);   // a value given is always stored
    }
    EXPECT_EQ(std::count(v.begin(), v.begin() + n / 2, std::uint16_t(0xBEEF)), std::ptrdiff_t(n / 2));
    EXPECT_EQ(std::count(v.begin() + n / 2, v.end(), std::uint16_t(7)), std::ptrdiff_t(n / 2));

    stale();
    v.resize(n);   // the scope has ended
    EXPECT_EQ(zeros(), std::ptrdiff_t(n));

    // The growth helpers, from part of the room on.
    stale();
    v.assign(n / 4, 3);
    growUnset(v, n / 2);
    growZeroed(v, n);
    growZeroed(v, n / 8);   // never shrinks
    ASSERT_EQ(v.size(), n);
    EXPECT_EQ(std::count(v.begin(), v.begin() + n / 4, std::uint16_t(3)), std::ptrdiff_t(n / 4));
    EXPECT_EQ(std::count(v.begin() + n / 4, v.begin() + n / 2, std::uint16_t(0xBEEF)), std::ptrdiff_t(n / 4));
    EXPECT_EQ(std::count(v.begin() + n / 2, v.end(), std::uint16_t(0)), std::ptrdiff_t(n / 2));

    stale();
    std::atomic<int> step{0};
    std::thread other([&] {
        const UnsetGrowth elsewhere;
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    v.resize(n);
    step = 2;
    other.join();
    EXPECT_EQ(zeros(), std::ptrdiff_t(n));
    EXPECT_TRUE(v == std::vector<std::uint16_t>(n, 0));
}
