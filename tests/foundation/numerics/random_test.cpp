// The uniform generator is the minimal standard one (16807 mod 2^31 - 1) behind
// a shuffle table: its seed must follow that recurrence exactly, which Park and
// Miller's published check value pins down (seed 1 -> 1043618065 after 10000 steps).

#include "foundation/numerics/random_numbers.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RandomNumbers, Ran1FollowsTheMinimalStandardRecurrence)
{
    std::int32_t seed = -1;
    nr::ran1(&seed);  // 40 warm-up steps plus one
    for (int i = 1; i < 9960; ++i)
        nr::ran1(&seed);
    EXPECT_EQ(seed, 1043618065);
}

// The shuffle table and its initialisation, as a plain Python transcription of
// the generator run at test time: 40 warm-up steps filling entries 31..0, the
// entry chosen by the last output div 67108864, outputs scaled by 1/(2^31 - 1).
TEST(RandomNumbers, Ran1OutputsFollowTheShuffleTable)
{
    const std::vector<double> ref = referenceNumbers(QStringLiteral(
        "import numpy as np\n"
        "IA, IM, IQ, IR, NTAB = 16807, 2147483647, 127773, 2836, 32\n"
        "NDIV = 1 + (IM - 1) // NTAB\n"
        "def step(i):\n"
        "    k = i // IQ; i = IA * (i - k * IQ) - IR * k\n"
        "    return i + IM if i < 0 else i\n"
        "seed = 1; iv = [0] * NTAB\n"
        "for j in range(NTAB + 7, -1, -1):\n"
        "    seed = step(seed)\n"
        "    if j < NTAB: iv[j] = seed\n"
        "iy = iv[0]\n"
        "for _ in range(200):\n"
        "    seed = step(seed); j = iy // NDIV; iy = iv[j]; iv[j] = seed\n"
        "    print(repr(float(np.float32(min(iy * (1.0 / IM), float(np.float32(1 - 1.2e-7)))))))\n"));
    ASSERT_EQ(ref.size(), 200u);
    std::int32_t seed = -1;
    for (std::size_t i = 0; i < ref.size(); ++i)
        ASSERT_EQ(nr::ran1(&seed), static_cast<float>(ref[i])) << i;
}

TEST(RandomNumbers, Ran1RestartsIdenticallyAndStaysInsideTheOpenInterval)
{
    std::int32_t seed = -1;
    std::vector<float> first;
    for (int i = 0; i < 20000; ++i)
        first.push_back(nr::ran1(&seed));
    seed = -1;
    for (int i = 0; i < 20000; ++i) {
        const float u = nr::ran1(&seed);
        ASSERT_EQ(u, first[i]) << i;
        ASSERT_GT(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    double mean = 0.0;
    for (float u : first)
        mean += u;
    EXPECT_NEAR(mean / first.size(), 0.5, 0.01);
    // The most negative seed cannot overflow the negation.
    seed = INT32_MIN;
    const float u = nr::ran1(&seed);
    EXPECT_GT(u, 0.0f);
    EXPECT_LT(u, 1.0f);
}

TEST(RandomNumbers, GasdevIsReproducibleStandardNormalAndReturnsItsStoredDeviate)
{
    std::int32_t seed = -7;
    std::vector<float> first;
    for (int i = 0; i < 50000; ++i)  // an even count leaves no stored deviate behind
        first.push_back(nr::gasdev(&seed));
    seed = -7;
    for (int i = 0; i < 50000; ++i)
        ASSERT_EQ(nr::gasdev(&seed), first[i]) << i;
    double m = 0, v = 0;
    for (float g : first)
        m += g;
    m /= first.size();
    for (float g : first)
        v += (g - m) * (g - m);
    v /= first.size() - 1;
    EXPECT_NEAR(m, 0.0, 0.02);  // 4.5 standard errors
    EXPECT_NEAR(v, 1.0, 0.03);

    nr::gasdev(&seed);
    const std::int32_t before = seed;
    nr::gasdev(&seed);  // the stored second deviate: no new uniform draws
    EXPECT_EQ(seed, before);
}

}  // namespace

TEST(RandomNumbers, GeneratorObjectsKeepTheirOwnState)
{
    // An object's ran1 follows the shared function's sequence (a seed <= 0
    // restarts both); interleaving two objects changes neither.
    std::int32_t shared = -17;
    std::vector<float> uniform;
    for (int i = 0; i < 200; ++i)
        uniform.push_back(nr::ran1(&shared));
    nr::RandomGenerator u;
    std::int32_t su = -17;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(u.ran1(&su), uniform[size_t(i)]) << i;

    nr::RandomGenerator alone, a, b;
    std::int32_t s0 = -23, sa = -23, sb = -99;
    for (int i = 0; i < 200; ++i) {
        const float expected = alone.gasdev(&s0);
        EXPECT_EQ(a.gasdev(&sa), expected) << i;
        b.gasdev(&sb);
        b.ran1(&sb);
    }
}
