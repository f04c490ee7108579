// Sorting and selection of 1-based arrays against numpy (np.sort) on random
// float32 data with repeated values, plus the adversarial orders of quicksort.

#include "foundation/numerics/sorting.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Lines "data" / "sorted" for each size, as printed by numpy.
std::vector<std::vector<double>> numpyCases()
{
    // The fixed seed repeats the same data on each run. Rounding to whole numbers and dividing by
    // 4 gives quarters, which float32 holds exactly, so the tests can compare with equality; it
    // also makes repeated values likely in the larger sizes.
    const QString script = QStringLiteral(
        "import numpy as np\n"
        "rng = np.random.default_rng(11)\n"
        "for n in [1, 2, 3, 6, 7, 8, 31, 1000, 4099]:\n"
        "    a = np.round(rng.normal(0, 20, n)).astype(np.float32) / np.float32(4)\n"
        "    print(' '.join(repr(float(v)) for v in a)); print(' '.join(repr(float(v)) for v in np.sort(a)))\n");
    const std::vector<std::vector<double>> lines = referenceLines(script);
    // Nine sizes, two lines each.
    EXPECT_EQ(lines.size(), 18u);
    return lines;
}

// Slot 0 is filler, so data() can be passed directly to routines that index 1..n.
std::vector<float> oneBased(const std::vector<double>& v)
{
    std::vector<float> a(v.size() + 1, 0.0f);
    std::copy(v.begin(), v.end(), a.begin() + 1);
    return a;
}

// Drops the filler slot before comparing with numpy's zero-based result.
std::vector<float> tail(const std::vector<float>& a)
{
    return std::vector<float>(a.begin() + 1, a.end());
}

TEST(Sorting, AllSortsAgreeWithNumpy)
{
    const auto lines = numpyCases();
    // Steps over data and sorted pairs; the c + 1 bound keeps an unpaired last line from being
    // read past.
    for (std::size_t c = 0; c + 1 < lines.size(); c += 2) {
        const unsigned long n = lines[c].size();
        SCOPED_TRACE(testing::Message() << "n " << n);
        const std::vector<float> input = oneBased(lines[c]);
        const std::vector<float> expected(lines[c + 1].begin(), lines[c + 1].end());

        std::vector<float> a = input;
        EXPECT_TRUE(nr::sort(n, a.data()));
        EXPECT_EQ(tail(a), expected);

        a = input;
        nr::hpsort(n, a.data());
        EXPECT_EQ(tail(a), expected);

        // The companion carries each value's original position along.
        a = input;
        std::vector<float> b(n + 1);
        // b[j] starts as j, so after sort2 it names the slot a[j] came from. Looking the value up
        // in input accepts either order among equal values.
        std::iota(b.begin(), b.end(), 0.0f);
        EXPECT_TRUE(nr::sort2(n, a.data(), b.data()));
        EXPECT_EQ(tail(a), expected);
        for (unsigned long j = 1; j <= n; ++j)
            EXPECT_EQ(input[static_cast<std::size_t>(b[j])], a[j]);

        std::vector<std::uint32_t> indx(n + 1, 0);
        EXPECT_TRUE(nr::indexx(n, input.data(), indx.data()));
        std::vector<float> viaIndex;
        for (unsigned long j = 1; j <= n; ++j)
            viaIndex.push_back(input[indx[j]]);
        EXPECT_EQ(viaIndex, expected);
        // The indices must be a permutation of 1..n. Without this check, an index repeated among
        // equal values would still yield the expected sequence.
        std::vector<std::uint32_t> perm(indx.begin() + 1, indx.end());
        std::sort(perm.begin(), perm.end());
        for (unsigned long j = 0; j < n; ++j)
            EXPECT_EQ(perm[j], j + 1);

        // Smallest, middle and largest rank: n = 8 gives 1, 4 and 8, while n = 1 gives 1 three
        // times.
        for (unsigned long k : {1ul, (n + 1) / 2, n}) {
            // select rearranges its array, so each rank starts from a fresh copy.
            a = input;
            EXPECT_EQ(nr::select(k, n, a.data()), expected[k - 1]) << "k " << k;
            // Covers slots 1..k-1, and the next check k+1..n. At k = 1 or k = n one side is empty
            // and passes trivially.
            EXPECT_TRUE(std::all_of(a.begin() + 1, a.begin() + k, [&](float v) { return v <= a[k]; }));
            EXPECT_TRUE(std::all_of(a.begin() + k + 1, a.end(), [&](float v) { return v >= a[k]; }));
        }
    }
}

TEST(Sorting, SmallExamplesAndUnsignedSelection)
{
    float a[] = {0, 3, 1, 2};
    nr::sort(3, a);
    EXPECT_EQ(std::vector<float>(a + 1, a + 4), (std::vector<float>{1, 2, 3}));
    const float b[] = {0, 30, 10, 20};
    std::uint32_t idx[4];
    nr::indexx(3, b, idx);
    // The smallest value, 10, is in slot 2, then 20 in slot 3 and 30 in slot 1.
    EXPECT_EQ(std::vector<std::uint32_t>(idx + 1, idx + 4), (std::vector<std::uint32_t>{2, 3, 1}));
    EXPECT_EQ(b[1], 30);
    float c[] = {0, 5, 1, 3};
    EXPECT_EQ(nr::select(2, 3, c), 3.0f);
    // Values above 32767 would turn negative in a signed 16-bit comparison. In unsigned order they
    // are 3, 7, 100, 32768, 40000, 65535, so rank 4 is 32768.
    unsigned short u[] = {0, 40000, 3, 65535, 32768, 100, 7};
    EXPECT_EQ(nr::select_ushort(4, 6, u), 32768);
    EXPECT_EQ(nr::select_ushort(6, 6, u), 65535);
    // With n = 0 there is just the filler slot, and no element may be touched.
    float none[] = {0};
    EXPECT_TRUE(nr::sort(0, none));
    nr::hpsort(0, none);
}

TEST(Sorting, QuicksortsHandleSortedReversedAndConstantInput)
{
    // Large enough that quadratic partitioning would need about 2e10 comparisons, yet small enough
    // that float holds each value exactly.
    const unsigned long n = 200000;
    std::vector<float> asc(n + 1), desc(n + 1), flat(n + 1, 4.0f);
    for (unsigned long i = 1; i <= n; ++i) {
        asc[i] = static_cast<float>(i);
        desc[i] = static_cast<float>(n - i);
    }
    for (auto* v : {&asc, &desc, &flat}) {
        std::vector<float> a = *v;
        std::vector<float> b = *v;
        std::vector<std::uint32_t> idx(n + 1);
        EXPECT_TRUE(nr::sort(n, a.data()));
        // The temporary companion lives until the full expression ends, after sort2 has returned;
        // its contents are not examined.
        EXPECT_TRUE(nr::sort2(n, b.data(), std::vector<float>(*v).data()));
        EXPECT_TRUE(nr::indexx(n, v->data(), idx.data()));
        EXPECT_TRUE(std::is_sorted(a.begin() + 1, a.end()));
        EXPECT_TRUE(std::is_sorted(b.begin() + 1, b.end()));
        // Compares the two ends of the index order; flat input makes them equal, hence not a
        // strict comparison.
        EXPECT_LE((*v)[idx[1]], (*v)[idx[n]]);
        std::vector<float> s = *v;
        // a is already sorted, so its middle slot is the expected rank: 100000 for asc, 99999 for
        // desc, whose values run from 0.
        EXPECT_EQ(nr::select(n / 2, n, s.data()), a[n / 2]);
    }
}

}  // namespace
