#pragma once
// Vectors sized without zero-filling, for buffers whose every element is
// written before it is read (a large file read, a table filled by threads):
// a resize then costs no pass over the memory.
//
//   UnsetVector<float> values;
//   values.resize(n);   // unset until written

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;
