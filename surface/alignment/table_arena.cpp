/*
 * Hands out and takes back memory for large tables from big blocks, in multiples of 64 bytes,
 * while small requests go to the ordinary heap. takeTableRoom searches the existing blocks, then
 * adds one, then falls back to the heap; giveTableRoom finds the owning block by address and
 * merges the room with its free neighbours. One mutex guards the block list and the blocks'
 * bookkeeping. The caller must give back the same byte count it asked for, as it is not stored.
 */
#include "surface/alignment/table_arena.h"

#include "foundation/large_buffers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kSmall = std::size_t(16) << 10;  // below this, the ordinary heap
constexpr std::size_t kAlign = 64;
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kBlock = std::size_t(32) << 20;

// Invariant: used plus all stretches in free equals size, and no two free stretches touch.
struct Block
{
    char* base = nullptr;  // large-page aligned
    std::size_t size = 0;
    void* mapped = nullptr;
    std::size_t mappedSize = 0;
    std::size_t used = 0;                     // bytes handed out
    std::map<char*, std::size_t> free;        // by address, merged with neighbours
};

// Never destroyed: tables kept in static rooms are given back after other statics have gone.
struct Arena
{
    std::mutex lock;
    std::vector<Block*> blocks;
};
Arena& arena()
{
    static Arena* a = new Arena;
    return *a;
}

// Rounds up to a multiple of 64, which works only because kAlign is a power of two: 100 becomes
// 128.
std::size_t rounded(std::size_t bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }

Block* newBlock(std::size_t bytes)
{
    const std::size_t size = std::max(kBlock, (bytes + kLargePage - 1) & ~(kLargePage - 1));
    auto* b = new Block;
#if defined(__linux__)
    // One large page more than needed is mapped, because moving base up to the next 2 MiB boundary
    // can skip almost that much. mapped and mappedSize keep the whole range for munmap.
    b->mappedSize = size + kLargePage;
    b->mapped = ::mmap(nullptr, b->mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (b->mapped == MAP_FAILED) {
        delete b;
        return nullptr;
    }
    b->base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(b->mapped) + kLargePage - 1) &
                                      ~std::uintptr_t(kLargePage - 1));
#else
    b->mappedSize = size;
    b->mapped = ::operator new(size, std::nothrow);
    if (!b->mapped) {
        delete b;
        return nullptr;
    }
    b->base = static_cast<char*>(b->mapped);
#endif
    b->size = size;
    adviseLargePages(b->base, size);
    b->free.emplace(b->base, size);
    return b;
}

void dropBlock(Block* b)
{
#if defined(__linux__)
    ::munmap(b->mapped, b->mappedSize);
#else
    ::operator delete(b->mapped);
#endif
    delete b;
}

// The lowest free stretch that holds `bytes` (first fit keeps the blocks' fronts in use).
void* carve(Block& b, std::size_t bytes)
{
    for (auto it = b.free.begin(); it != b.free.end(); ++it) {
        if (it->second < bytes)
            continue;
        char* p = it->first;
        const std::size_t left = it->second - bytes;
        b.free.erase(it);
        if (left > 0)
            b.free.emplace(p + bytes, left);
        b.used += bytes;
        return p;
    }
    return nullptr;
}

}  // namespace

void* takeTableRoom(std::size_t bytes)
{
    // The unrounded size decides, and giveTableRoom must use the same test; otherwise block memory
    // could reach operator delete.
    if (bytes < kSmall)
        return ::operator new(bytes);
    bytes = rounded(bytes);
    {
        Arena& a = arena();
        const std::lock_guard<std::mutex> lock(a.lock);
        for (Block* b : a.blocks)
            if (void* p = carve(*b, bytes))
                return p;
        if (Block* b = newBlock(bytes)) {
            a.blocks.push_back(b);
            if (void* p = carve(*b, bytes))
                return p;
        }
    }
    // Runs after the lock is released, and throws std::bad_alloc if the heap is exhausted too.
    return ::operator new(bytes);
}

void giveTableRoom(void* p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes < kSmall) {
        ::operator delete(p);
        return;
    }
    bytes = rounded(bytes);
    char* c = static_cast<char*>(p);
    Arena& a = arena();
    const std::lock_guard<std::mutex> lock(a.lock);
    const auto owner = std::find_if(a.blocks.begin(), a.blocks.end(),
                                    [&](const Block* b) { return c >= b->base && c < b->base + b->size; });
    if (owner == a.blocks.end()) {
        ::operator delete(p);  // taken from the heap when no block could be had
        return;
    }
    Block& b = **owner;
    b.used -= bytes;
    auto next = b.free.lower_bound(c);
    // With free stretches 0..64 and 192..256, giving back 64..192 first absorbs the upper one (192
    // bytes from 64), then extends the lower one to 0..256; bytes = 0 then says that no new entry
    // is needed.
    if (next != b.free.end() && c + bytes == next->first) {
        bytes += next->second;
        next = b.free.erase(next);
    }
    if (next != b.free.begin()) {
        const auto before = std::prev(next);
        if (before->first + before->second == c) {
            before->second += bytes;
            bytes = 0;
        }
    }
    if (bytes > 0)
        b.free.emplace(c, bytes);
    // An empty block is released only while others remain. The last one stays, so alternating
    // takes and gives need not map a block each time.
    if (b.used == 0 && a.blocks.size() > 1) {
        dropBlock(&b);
        a.blocks.erase(owner);
    } else if (b.used == 0) {
#if defined(__linux__)
        (void)::madvise(b.base, b.size, MADV_DONTNEED);  // the pages go back; the block stays for the next tables
#endif
    }
}
