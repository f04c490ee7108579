#pragma once
// Room for a whole volume or series, asked for in large pages where the
// system has them: the first touch of a fresh 20 MB buffer then costs a
// dozen page faults instead of thousands. The values are left as they are;
// callers fill them (assign, resize) after.
//
//   reserveLargeBuffer(d.V16Data, voxels);
//   d.V16Data.assign(voxels, 0);

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Asks for large pages over the whole 2 MB pages inside [data, data + bytes).
inline void adviseLargePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kPage = std::uintptr_t(1) << 21;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// A buffer too small for n values is dropped and n values' room taken anew.
template <class T>
void reserveLargeBuffer(std::vector<T>& v, std::size_t n)
{
    if (v.capacity() >= n)
        return;
    std::vector<T>().swap(v);
    v.reserve(n);
    adviseLargePages(v.data(), v.capacity() * sizeof(T));
}
