// Shifting and mirroring the 16-bit volume on an awkward 3 x 4 x 5 grid, each
// axis against a voxel-by-voxel reference, and the 8-bit to 16-bit values.
#include "anatomy/v16_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Feeds one ramp of distinct values through the shift and flip calls and compares each result with
// a volume that reference() builds from a rule "position i reads old position src(i)". The shift
// cases run through the parameterised V16Shift suite, while the flips, the refusals and the value
// mapping are separate tests. The three axis lengths differ, so a call that mixed up two axes
// would not match. The helpers share this grid and its x-fastest index, 60 voxels in all.
constexpr VolumeDims16 kDims{3, 4, 5};

std::vector<std::uint16_t> ramp()
{
    std::vector<std::uint16_t> v(kDims.count());
    std::iota(v.begin(), v.end(), std::uint16_t(1));   // no voxel is 0, so a zero fill shows
    return v;
}

// With 3 columns and 4 rows, (0, 2, 3) is (3 * 4 + 2) * 3 + 0 = 42, where the ramp holds 43.
size_t at(int x, int y, int z) { return size_t((z * kDims.dimY + y) * kDims.dimX + x); }

int length(VolumeAxis a) { return a == VolumeAxis::X ? kDims.dimX : a == VolumeAxis::Y ? kDims.dimY : kDims.dimZ; }

// The expected value at (x, y, z) when the axis position i reads old position src(i) (-1: 0).
template <class Source>
std::vector<std::uint16_t> reference(const std::vector<std::uint16_t>& in, VolumeAxis axis, Source src)
{
    // Starts as zeros, so positions skipped below for a negative source keep the zero fill.
    std::vector<std::uint16_t> out(in.size());
    for (int z = 0; z < kDims.dimZ; ++z)
        for (int y = 0; y < kDims.dimY; ++y)
            for (int x = 0; x < kDims.dimX; ++x) {
                int p[3] = {x, y, z};
                const int k = axis == VolumeAxis::X ? 0 : axis == VolumeAxis::Y ? 1 : 2;
                // Only the coordinate on the chosen axis is replaced. src must stay below that
                // axis' length, or at() would land on a voxel of another row or slice.
                const int s = src(p[k]);
                if (s < 0)
                    continue;
                p[k] = s;
                out[at(x, y, z)] = in[at(p[0], p[1], p[2])];
            }
    return out;
}

struct ShiftCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    VolumeAxis axis;
    int step;
    bool cyclic;
};

class V16Shift : public ::testing::TestWithParam<ShiftCase> {};

}   // namespace

TEST_P(V16Shift, MovesEveryVoxelAlongItsAxis)
{
    const ShiftCase c = GetParam();
    const auto in = ramp();
    GrowingVolume<std::uint16_t> out;
    ASSERT_TRUE(shiftVolume16(in.data(), kDims, c.axis, c.step, c.cyclic, out));
    const int n = length(c.axis);
    const auto expected = reference(in, c.axis, [&](int i) {
        // Position i receives what stood step places before it; a negative s means that nothing
        // moved in from inside the volume.
        const int s = i - c.step;
        if (s >= 0 && s < n)
            return s;
        // The remainder of a negative number is negative or zero in C++, hence the added n and the
        // second modulo. Step 7 on 3 columns: i = 0 gives -7 % 3 = -1, then 2; i = 1 gives -6 % 3
        // = 0, then 3 % 3 = 0.
        return c.cyclic ? ((s % n) + n) % n : -1;
    });
    EXPECT_EQ(out, expected);
}

// Step 3 equals the x length, the first step that leaves nothing. Cyclic 7 on 3 columns acts like
// 1, and 99 on 5 slices like 4.
INSTANTIATE_TEST_SUITE_P(
    Steps, V16Shift,
    ::testing::Values(ShiftCase{"ZeroLeavesTheVolume", VolumeAxis::Z, 0, false},
                      ShiftCase{"SlicesByOneZeroFilled", VolumeAxis::Z, 1, false},
                      ShiftCase{"SlicesByOneCyclic", VolumeAxis::Z, 1, true},
                      ShiftCase{"RowsByTwoCyclic", VolumeAxis::Y, 2, true},
                      ShiftCase{"ColumnsByOneZeroFilled", VolumeAxis::X, 1, false},
                      ShiftCase{"StepBeyondTheAxisZeroesAll", VolumeAxis::X, 3, false},
                      ShiftCase{"StepBeyondTheAxisWrapsModulo", VolumeAxis::X, 7, true},
                      ShiftCase{"LargestStepWrapsModulo", VolumeAxis::Z, 99, true}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST(V16Edits, ShiftEdgesByHand)
{
    const auto in = ramp();
    GrowingVolume<std::uint16_t> out;
    // Step 1 along x: the first column becomes 0, the last old column is dropped.
    ASSERT_TRUE(shiftVolume16(in.data(), kDims, VolumeAxis::X, 1, false, out));
    // The old row holds 43, 44, 45; zero filled it becomes 0, 43, 44, and cyclic 45, 43, 44.
    EXPECT_EQ(out[at(0, 2, 3)], 0);
    EXPECT_EQ(out[at(1, 2, 3)], in[at(0, 2, 3)]);
    EXPECT_EQ(out[at(2, 2, 3)], in[at(1, 2, 3)]);
    // Cyclic: the last old column comes back at position 0.
    ASSERT_TRUE(shiftVolume16(in.data(), kDims, VolumeAxis::X, 1, true, out));
    EXPECT_EQ(out[at(0, 2, 3)], in[at(2, 2, 3)]);
    // A step at least as long as the axis without cyclic leaves only zeros.
    ASSERT_TRUE(shiftVolume16(in.data(), kDims, VolumeAxis::Y, 4, false, out));
    // The ramp contains no 0, so a single voxel left over from it would lower the count.
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), std::ptrdiff_t(out.size()));
}

TEST(V16Edits, FlipReversesOneAxisAndTwiceRestores)
{
    const auto in = ramp();
    for (VolumeAxis axis : {VolumeAxis::X, VolumeAxis::Y, VolumeAxis::Z}) {
        GrowingVolume<std::uint16_t> once, twice;
        ASSERT_TRUE(flipVolume16(in.data(), kDims, axis, once));
        const int n = length(axis);
        // The middle position of the odd x and z axes stays in place; the 4 rows of y swap in
        // pairs, 0 with 3 and 1 with 2.
        EXPECT_EQ(once, reference(in, axis, [n](int i) { return n - 1 - i; }));
        ASSERT_TRUE(flipVolume16(once.data(), kDims, axis, twice));
        EXPECT_EQ(twice, in);
    }
}

TEST(V16Edits, RefusesMissingVolumesAndLeavesTheOutput)
{
    // The 7 is a marker: it would be lost if a refused call cleared or resized the output first.
    GrowingVolume<std::uint16_t> out{7};
    EXPECT_FALSE(shiftVolume16(nullptr, kDims, VolumeAxis::X, 1, false, out));
    const auto in = ramp();
    // The zero length lies on y while the flip runs along z, so checking the flipped axis alone
    // would not be enough.
    EXPECT_FALSE(flipVolume16(in.data(), VolumeDims16{3, 0, 5}, VolumeAxis::Z, out));
    EXPECT_EQ(out, std::vector<std::uint16_t>{7});
}

TEST(V16Edits, EightBitValuesMapToSixteenBit)
{
    // Values up to 10 give 0, and above that each step adds 32: 100 gives 90 * 32 = 2880 and 255
    // gives 245 * 32 = 7840.
    const struct {
        unsigned char v;
        std::uint16_t expected;
    } cases[] = {{0, 0}, {10, 0}, {11, 32}, {100, 2880}, {225, 6880}, {255, 7840}};
    std::vector<unsigned char> vmr;
    for (const auto& c : cases) {
        EXPECT_EQ(v16FromVmrValue(c.v), c.expected) << int(c.v);
        vmr.push_back(c.v);
    }
    GrowingVolume<std::uint16_t> out;
    ASSERT_TRUE(v16FromVmr(vmr.data(), vmr.size(), out));
    ASSERT_EQ(out.size(), vmr.size());
    for (size_t i = 0; i < vmr.size(); ++i)
        EXPECT_EQ(out[i], cases[i].expected);
}
