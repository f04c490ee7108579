// The design matrix window's rules: grey levels against numpy's float32
// evaluation of the formula, the clamp of values past the range and NaN, the
// cell text, and the zoom steps.

#include "glm/design_matrix_view.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The reference works in float32 throughout, since double precision could fall on the other side
// of a step. The values 1.0039 and 1.004 lie around the upper limit: 127.995 is cut to 127 and
// gives 254, 128.008 gives 255.
TEST(DesignMatrixView, GreyLevelsMatchSinglePrecisionFormula)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const float values[] = {0.0f, 1.0f, 0.5f, -1.0f, 1.004f, -1.004f, 1.0039f, -1.0039f, 0.25f, -0.3f, 1e30f, -1e30f};
    QString list;
    // Nine significant digits are enough to bring a float back exactly from text.
    for (float v : values)
        list += QString::number(double(v), 'g', 9) + ",";
    const std::vector<double> ref = referenceNumbers(QStringLiteral(
        "import numpy as np\n"
        "x = np.array([%1], dtype=np.float32)\n"
        "t = x * np.float32(127.0) + np.float32(0.5)\n"
        "g = np.trunc(t).astype(np.float64) + 127\n"
        "print(' '.join(str(int(v)) for v in np.clip(g, 0, 255)))\n").arg(list));
    ASSERT_EQ(ref.size(), std::size(values));
    for (std::size_t i = 0; i < ref.size(); ++i)
        EXPECT_EQ(designGreyLevel(values[i]), int(ref[i])) << values[i];
}

// The cut goes towards zero: for -1 the sum is -126.5, cut to -126, which gives 1 and not 0. NaN
// has no integer value and gets the grey of 0.
TEST(DesignMatrixView, GreyLevelClampsAndNaN)
{
    struct Case { float x; int grey; };
    const Case cases[] = {
        {0.0f, 127}, {1.0f, 254}, {0.5f, 191}, {-1.0f, 1},
        {1.004f, 255}, {-1.004f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 127},
        {std::numeric_limits<float>::infinity(), 255}, {-std::numeric_limits<float>::infinity(), 0},
        {1e30f, 255}, {-1e30f, 0}, {std::numeric_limits<float>::max(), 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(designGreyLevel(c.x), c.grey) << c.x;
}

TEST(DesignMatrixView, CellTextAndZoomSteps)
{
    EXPECT_EQ(designCellText(1.0f), "1.0000");
    EXPECT_EQ(designCellText(-0.25f), "-0.2500");
    EXPECT_EQ(designCellText(0.123456f), "0.1235");
    EXPECT_EQ(designCellText(0.0f), "0.0000");

    EXPECT_FALSE(rowHeightShowsHeaders(11));
    EXPECT_TRUE(rowHeightShowsHeaders(12));
    EXPECT_EQ(zoomedOutRowHeight(12), 11);
    EXPECT_EQ(zoomedOutRowHeight(1), 1);
    EXPECT_EQ(zoomedInRowHeight(29, 30), 30);
    EXPECT_EQ(zoomedInRowHeight(30, 30), 30);
    struct Opening { int defaultHeight, opening; };
    // The opening height is three quarters of the default, rounded with halves upwards: 30 gives
    // 22.5 and so 23, 14 gives 10.5 and so 11.
    for (const Opening o : {Opening{30, 23}, {16, 12}, {15, 11}, {14, 11}, {2, 2}, {1, 1}, {0, 0}})
        EXPECT_EQ(openingRowHeight(o.defaultHeight), o.opening) << o.defaultHeight;
}

} // namespace
