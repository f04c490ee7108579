#pragma once
// Uniform and normal pseudo-random deviates with a caller-held seed: the minimal
// standard generator (16807, 2^31 - 1) behind a 32-entry shuffle table, and the
// polar Box-Muller method on top of it. Both keep process-wide state and must
// be used from one thread.
//
//   std::int32_t seed = -1;              // a seed <= 0 (re)starts the sequence
//   float u = nr::ran1(&seed);           // in (0, 1)
//   float g = nr::gasdev(&seed);         // mean 0, variance 1

#include <cstdint>

namespace nr {

float ran1(std::int32_t* idum);
float gasdev(std::int32_t* idum);

}  // namespace nr
