#pragma once
// A stamp of a block's bytes, to tell whether a document's data still equal
// what was last read or saved (compared within one run only). The seed given
// to Qt's hash is never 0: Qt then takes its hardware hash where the
// processor has one, about four times as fast over a whole volume (1 ms
// instead of 4 for 16 MB) as the hash it takes for seed 0.
//
//   std::size_t h = contentStamp(values.data(), values.size() * sizeof(float));
//   h = contentStamp(codes.data(), codes.size() * sizeof(int), h);   // a second block on top

#include <QHashFunctions>

#include <cstddef>

inline std::size_t contentStamp(const void* data, std::size_t bytes, std::size_t seed = 0)
{
    return qHashBits(data, bytes, seed | (std::size_t(1) << (8 * sizeof(std::size_t) - 1)));
}
