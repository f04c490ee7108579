#pragma once
// Four single-precision lanes for the numeric kernels; GCC and Clang lower
// them to the machine's vector instructions. Loads and stores need no
// alignment.
//
//   const nr::lanes::Lanes v = nr::lanes::load(row + j) * scale;
//   nr::lanes::store(out + j, v);

#include <cstring>

namespace nr::lanes {

using Lanes = float __attribute__((vector_size(16)));

inline Lanes load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace nr::lanes
