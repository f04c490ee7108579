// Tensor volume: the FA function and the two storage orders.

#include "diffusion/tensor_volume.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the FA formula against worked values, then the two index orders and the FA map built
// through them. Records are written by (x, y, z) and read back from the map by its own index, so a
// mixed-up order shows as a value in the wrong cell.
TEST(TensorVolume, FractionalAnisotropyOfEigenvalueMagnitudes)
{
    const struct {
        float l1, l2, l3, fa;
    } cases[] = {
        {1, 1, 1, 0.0f},
        {1, 0, 0, 1.0f},
        {-1, 0, 0, 1.0f},
        {2, 1, 1, float(std::sqrt(2.0) / std::sqrt(12.0))},
        {0.0007f, 0.0007f, 0.0007f, 0.0f},
        {0.0017f, 0.0003f, 0.0002f, 0.83587f},   // sqrt(3/2) |l - mean| / |l|
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TensorVolume::getFA(c.l1, c.l2, c.l3), c.fa, 1e-4) << c.l1 << " " << c.l2 << " " << c.l3;
    EXPECT_NEAR(TensorVolume::getFA(2, 1, 1), 0.408f, 5e-4);
}

TEST(TensorVolume, RecordsThirdAxisFastestFAMapFirstAxisFastest)
{
    TensorVolume tv(2, 3, 4, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    // The last voxel is 23 in both orders: 3 + 4 * (2 + 3 * 1) and 1 + 2 * (2 + 3 * 3). Only (1,
    // 0, 0) below tells them apart, 12 against 1.
    EXPECT_EQ(tv.recordIndex(1, 2, 3), 23);
    EXPECT_EQ(tv.faIndex(1, 2, 3), 23);
    EXPECT_EQ(tv.recordIndex(1, 0, 0), 12);
    EXPECT_EQ(tv.faIndex(1, 0, 0), 1);
    EXPECT_EQ(&tv.record(1, 0, 0), tv.data.data() + 12);

    tv.record(1, 0, 0).eigenvalue[0] = 1.0f;                         // valid, FA 1
    // The formula itself would give about 0.46 for these values, so the expected 0 must come from
    // the map's handling of the sign.
    tv.record(0, 1, 0) = {{}, {-1.0f, -2.0f, -3.0f}};                // lambda1 < 0: FA 0
    tv.record(1, 2, 3) = {{}, {2.0f, 1.0f, 1.0f}};
    ASSERT_TRUE(tv.computeFAMap());
    EXPECT_FLOAT_EQ(tv.faMap[1], 1.0f);
    EXPECT_FLOAT_EQ(tv.faMap[size_t(tv.faIndex(0, 1, 0))], 0.0f);
    EXPECT_NEAR(tv.faMap[23], 0.408f, 5e-4);
    EXPECT_FLOAT_EQ(tv.faMap[0], 0.0f);   // zero record
    // Built once: a later record change does not rebuild it.
    tv.record(1, 0, 0).eigenvalue[0] = 0.0f;
    EXPECT_TRUE(tv.computeFAMap());
    EXPECT_FLOAT_EQ(tv.faMap[1], 1.0f);
}
