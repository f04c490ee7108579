#include "foundation/large_buffers.h"

#include <cstring>

// Built with the hot loops' options: the growth's loop over the new values
// then knows the scope is open and does nothing.
void growUnset(GrowingVolume<std::uint16_t>& v, std::size_t n)
{
    if (v.size() >= n)
        return;
    const UnsetGrowth filledNext;
    v.resize(n);
}

void growZeroed(GrowingVolume<std::uint16_t>& v, std::size_t n)
{
    const std::size_t from = v.size();
    if (from >= n)
        return;
    growUnset(v, n);
    std::memset(v.data() + from, 0, (n - from) * sizeof(std::uint16_t));
}
