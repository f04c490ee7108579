#pragma once
// Room for a whole volume or series, asked for in large pages where the
// system has them: the first touch of a fresh 20 MB buffer then costs a
// dozen page faults instead of thousands. The values are left as they are;
// callers fill them (assign, resize) after.
//
//   reserveLargeBuffer(d.V16Data, voxels);
//   d.V16Data.assign(voxels, 0);

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Asks for large pages over the small pages [data, data + bytes) touches:
// each whole 2 MB page among them (and the mapping) can then be a large one.
inline void adviseLargePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kSmall = 4096, kLarge = std::uintptr_t(1) << 21;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data) & ~(kSmall - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes + kSmall - 1) & ~(kSmall - 1);
    if (bytes >= kLarge)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// The values to reserve for n values of T so that the allocator maps the
// block (with its 16-byte header) as a whole number of 2 MB pages, which the
// system puts at a 2 MB boundary: the buffer's first and last 2 MB can then
// be large pages too (else up to 2 MB at each end stay in small pages).
template <class T>
std::size_t largeBufferValues(std::size_t n)
{
    constexpr std::size_t kPage = std::size_t(1) << 21, kHeader = 32;
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPage || bytes > (std::size_t(-1) >> 2))
        return n;
    return std::max(n, (((bytes + kHeader + kPage - 1) & ~(kPage - 1)) - kHeader) / sizeof(T));
}

// A buffer too small for n values is dropped and n values' room taken anew.
template <class T, class A>
void reserveLargeBuffer(std::vector<T, A>& v, std::size_t n)
{
    if (v.capacity() >= n)
        return;
    std::vector<T, A>().swap(v);
    v.reserve(largeBufferValues<T>(n));
    adviseLargePages(v.data(), v.capacity() * sizeof(T));
}

// While one is open on a thread, a GrowingVolume that this thread grows
// leaves the new values unset instead of zeroing them: for a read that fills
// each piece as soon as it is made room for (a large file's zeros would
// cost a pass over memory of their own). Everywhere else growth gives zeros.
// growUnset and growZeroed below grow a volume at the speed of a memset from
// any file; resize(n) asks about the scope at every value where the compiler
// cannot tell its answer (assign(n, 0) is as fast).
//
//   growUnset(v, done + n);   // then read n values into v.data() + done
class UnsetGrowth {
public:
    UnsetGrowth() : m_before(std::exchange(open(), true)) {}
    ~UnsetGrowth() { open() = m_before; }
    UnsetGrowth(const UnsetGrowth&) = delete;
    UnsetGrowth& operator=(const UnsetGrowth&) = delete;
    [[nodiscard]] static bool& open()
    {
        thread_local bool on = false;
        return on;
    }

private:
    bool m_before;
};

// std::allocator, but for UnsetGrowth above.
template <class T>
struct GrowingVolumeAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = GrowingVolumeAllocator<U>;
    };
    GrowingVolumeAllocator() noexcept = default;
    template <class U>
    GrowingVolumeAllocator(const GrowingVolumeAllocator<U>&) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        if constexpr (std::is_trivially_default_constructible_v<U>) {
            if (UnsetGrowth::open()) {
                ::new (static_cast<void*>(p)) U;
                return;
            }
        }
        ::new (static_cast<void*>(p)) U();
    }
    friend bool operator==(const GrowingVolumeAllocator&, const GrowingVolumeAllocator&) noexcept { return true; }
};

template <class T>
using GrowingVolume = std::vector<T, GrowingVolumeAllocator<T>>;

// A growing volume and a plain vector hold the same values.
template <class T>
bool operator==(const GrowingVolume<T>& a, const std::vector<T>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
template <class T>
bool operator==(const std::vector<T>& a, const GrowingVolume<T>& b)
{
    return b == a;
}

// Grows v to n values (nothing when it holds as many), within its room where
// that is large enough: the new values left unset, or zeros.
void growUnset(GrowingVolume<std::uint16_t>& v, std::size_t n);
void growZeroed(GrowingVolume<std::uint16_t>& v, std::size_t n);
