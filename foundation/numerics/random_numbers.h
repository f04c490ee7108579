#pragma once
// Uniform and normal pseudo-random deviates with a caller-held seed: the minimal
// standard generator (16807, 2^31 - 1) behind a 32-entry shuffle table, and the
// polar Box-Muller method on top of it. A `RandomGenerator` holds its own
// shuffle table and spare deviate, so each thread can run one; the free
// functions share one process-wide instance and must be used from one thread.
//
//   std::int32_t seed = -1;              // a seed <= 0 (re)starts the sequence
//   float u = nr::ran1(&seed);           // in (0, 1)
//   float g = nr::gasdev(&seed);         // mean 0, variance 1
//   nr::RandomGenerator gen;  std::int32_t s = -7;  float d = gen.gasdev(&s);

#include <cstdint>

namespace nr {

class RandomGenerator
{
public:
    float ran1(std::int32_t* idum);
    float gasdev(std::int32_t* idum);

private:
    std::int32_t m_lastOutput = 0;
    std::int32_t m_table[32] = {};
    bool m_haveStoredDeviate = false;
    float m_storedDeviate = 0.0f;
};

float ran1(std::int32_t* idum);
float gasdev(std::int32_t* idum);

}  // namespace nr
