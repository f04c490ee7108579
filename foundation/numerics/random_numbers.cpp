/*
 * Draws uniform deviates from a multiplicative generator whose outputs are shuffled through a
 * table, and turns pairs of them into normal deviates. The free functions share one generator, so
 * calls to either advance the same sequence.
 */
#include "foundation/numerics/random_numbers.h"

#include <cmath>

namespace nr {

namespace {

constexpr std::int32_t kIA = 16807;
constexpr std::int32_t kIM = 2147483647;
constexpr std::int32_t kIQ = 127773;  // kIM / kIA
constexpr std::int32_t kIR = 2836;    // kIM % kIA
constexpr int kTableSize = 32;
// Equals 67108864, which maps outputs up to kIM - 1 to table slots 0..31.
constexpr std::int32_t kNDiv = 1 + (kIM - 1) / kTableSize;
constexpr float kRnMax = 1.0f - 1.2e-7f;

// One step of seed = 16807 seed mod (2^31 - 1) without overflow (Schrage).
inline void advance(std::int32_t* idum)
{
    // A seed of 127773 gives k = 1 and -2836, which adding kIM turns into 2147480811.
    const std::int32_t k = *idum / kIQ;
    *idum = kIA * (*idum - k * kIQ) - kIR * k;
    if (*idum < 0)
        *idum += kIM;
}

RandomGenerator& shared()
{
    static RandomGenerator generator;
    return generator;
}

}  // namespace

float ran1(std::int32_t* idum)
{
    return shared().ran1(idum);
}

float gasdev(std::int32_t* idum)
{
    return shared().gasdev(idum);
}

float RandomGenerator::ran1(std::int32_t* idum)
{
    // On an unseeded generator -5 starts from 5, but any positive seed starts from 1. The cap at
    // kIM - 1 matters because kIM would step to 0 and stay there.
    if (*idum <= 0 || m_lastOutput == 0) {
        // max(-seed, 1), computed in 64 bits so that the most negative seed cannot overflow.
        const std::int64_t negated = -static_cast<std::int64_t>(*idum);
        *idum = negated < 1 ? 1 : static_cast<std::int32_t>(negated > kIM - 1 ? kIM - 1 : negated);
        for (int j = kTableSize + 7; j >= 0; --j) {
            advance(idum);
            if (j < kTableSize)
                m_table[j] = *idum;
        }
        m_lastOutput = m_table[0];
    }
    advance(idum);
    const int j = m_lastOutput / kNDiv;
    m_lastOutput = m_table[j];
    m_table[j] = *idum;
    const double temp = 4.656612875245797e-10 * m_lastOutput;
    // Keeps rounding to float from returning 1.0.
    if (temp > kRnMax)
        return kRnMax;
    return static_cast<float>(temp);
}

float RandomGenerator::gasdev(std::int32_t* idum)
{
    // Returned without reading *idum or drawing new numbers.
    if (m_haveStoredDeviate) {
        m_haveStoredDeviate = false;
        return m_storedDeviate;
    }
    float v1;
    float v2;
    float rsq;
    // Accepts only points inside the unit circle, excluding the origin, where the logarithm
    // diverges.
    do {
        v1 = 2.0f * ran1(idum) - 1.0f;
        v2 = 2.0f * ran1(idum) - 1.0f;
        rsq = v1 * v1 + v2 * v2;
    } while (rsq >= 1.0f || rsq == 0.0f);
    const float fac = std::sqrt(-2.0f * std::log(rsq) / rsq);
    m_storedDeviate = v1 * fac;
    m_haveStoredDeviate = true;
    return v2 * fac;
}

}  // namespace nr
