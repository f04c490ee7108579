#pragma once
// Room for the search tables of sphere mappings, carved out of a few large
// blocks that ask for large pages: a first mapping in a process then faults
// in a handful of 2 MB pages instead of thousands of small ones for its many
// tables (each well under 2 MB). Freed room is reused and merged with its
// free neighbours; a block that falls wholly free is given back unless it is
// the last, whose pages alone go back. Small tables come from the ordinary heap.
//
//   TableVector<int> offsets;
//   offsets.resize(n);   // unset until written, as UnsetVector

#include "foundation/unset_allocator.h"

#include <cstddef>
#include <vector>

void* takeTableRoom(std::size_t bytes);
void giveTableRoom(void* p, std::size_t bytes);

template <class T>
struct TableAllocator : UnsetAllocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = TableAllocator<U>;
    };
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(takeTableRoom(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { giveTableRoom(p, n * sizeof(T)); }
    friend bool operator==(const TableAllocator&, const TableAllocator&) noexcept { return true; }
};

template <class T>
using TableVector = std::vector<T, TableAllocator<T>>;
