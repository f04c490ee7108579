#pragma once
// A stamp of a block's bytes, to tell whether a document's data still equal
// what was last read or saved (compared within one run only). The seed given
// to Qt's hash is never 0: Qt then takes its hardware hash where the
// processor has one, about four times as fast over a whole volume (1 ms
// instead of 4 for 16 MB) as the hash it takes for seed 0. That hash leaves
// the upper halves of the vector registers in use; the stamp clears them
// before it returns, so the plain-SSE code that runs next (the program is
// built for SSE) pays no transition on processors that track the state.
//
//   std::size_t h = contentStamp(values.data(), values.size() * sizeof(float));
//   h = contentStamp(codes.data(), codes.size() * sizeof(int), h);   // a second block on top

#include <cstddef>

std::size_t contentStamp(const void* data, std::size_t bytes, std::size_t seed = 0);
