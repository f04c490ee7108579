// Fibres between AC-PC and Talairach space against a numpy piecewise-linear
// map of the landmarks (AC to 128, PC to x 151, the box ends to their
// reference distances, extrapolated beyond them), the round trip, the right
// landmark below AC along z, and landmarks out of order refused.
#include "diffusion/fiber_talairach.h"
#include "emeg/fibres/fiber_store.h"
#include "spatial/transformation_state.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Only one coordinate of each outer landmark matters to the reference map: x for AP and PP, y for
// SP and IP, z for RP and LP. The rest stay 0. AC and PC differ slightly in y and z, yet PC enters
// the reference through its x alone.
TalairachLandmarks someLandmarks()
{
    TalairachLandmarks m;
    m.talAC = {120, 131, 125};
    m.talPC = {147, 133, 126};
    m.talAP = {47, 0, 0};
    m.talPP = {228, 0, 0};
    m.talSP = {0, 60, 0};
    m.talIP = {0, 178, 0};
    m.talRP = {0, 0, 52};
    m.talLP = {0, 0, 193};
    return m;
}

// Each value serves as x, y and z at once, so the list mixes landmarks (47, 120, 147 and 228 on x,
// 131 on y) with points between them. 10 and 250 lie outside the box on all three axes and
// exercise the extrapolation.
const std::vector<float> kValues{10.0f, 47.0f, 90.5f, 120.0f, 125.25f, 131.0f, 140.0f, 147.0f, 180.75f, 228.0f, 250.0f};

FiberStore storeOf(const std::vector<float>& values)
{
    FiberStore s;
    FiberGroup g;
    Fiber f;
    for (float v : values)
        f.append({v, v, v}, {});
    g.fibers.push_back(f);
    s.fiberGroups.push_back(g);
    return s;
}

}  // namespace

TEST(FiberTalairach, AgreesWithAPiecewiseLinearNumpyMapAndRoundTrips)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const TalairachLandmarks m = someLandmarks();
    QStringList args;
    for (float v : kValues)
        args << QString::number(double(v));
    // Prints one row per axis, in the order x, y, z. Beyond the ends the outermost segment's slope
    // continues: x = 10 gives 58 - 37 * 70 / 73, about 22.52.
    const auto ref = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
from scipy.interpolate import interp1d
v = np.array([float(a) for a in sys.argv[1:]])
axes = [([47, 120, 147, 228], [58, 128, 151, 230]),   # AP, AC, PC, PP
        ([60, 131, 178], [54, 128, 170]),             # SP, AC, IP
        ([52, 125, 193], [60, 128, 196])]             # RP, AC, LP
for src, dst in axes:
    print(*interp1d(src, dst, fill_value="extrapolate")(v))
)"),
                                    args);
    ASSERT_EQ(ref.size(), 3u);
    FiberStore s = storeOf(kValues);
    s.fiberLinesValid = s.fiberTubesValid = true;
    QString why;
    ASSERT_TRUE(fibersAcpcToTalairach(s, m, why)) << why.toStdString();
    // Moved points make both cached drawings stale, so a conversion has to clear both flags.
    EXPECT_FALSE(s.fiberLinesValid || s.fiberTubesValid);
    // A reference into the store: after the conversion back, the same name reads the round-tripped
    // points.
    const Fiber& f = s.fiberGroups[0].fibers[0];
    for (size_t k = 0; k < kValues.size(); ++k) {
        EXPECT_NEAR(f.x[k], ref[0][k], 1e-3) << "x " << kValues[k];
        EXPECT_NEAR(f.y[k], ref[1][k], 1e-3) << "y " << kValues[k];
        EXPECT_NEAR(f.z[k], ref[2][k], 1e-3) << "z " << kValues[k];
    }
    EXPECT_FLOAT_EQ(fiberAcpcToTalairach(m, 0, 120), 128.0f);
    EXPECT_FLOAT_EQ(fiberAcpcToTalairach(m, 0, 147), 151.0f);
    EXPECT_FLOAT_EQ(fiberAcpcToTalairach(m, 2, 52), 60.0f) << "the right landmark stays on the right";
    ASSERT_TRUE(fibersTalairachToAcpc(s, m, why));
    for (size_t k = 0; k < kValues.size(); ++k) {
        // The tolerance grows with the coordinate, as float rounding does: 0.002 at 10, 0.05 at
        // 250.
        EXPECT_NEAR(f.x[k], kValues[k], 2e-4f * std::max(1.0f, kValues[k]));
        EXPECT_NEAR(f.y[k], kValues[k], 2e-4f * std::max(1.0f, kValues[k]));
        EXPECT_NEAR(f.z[k], kValues[k], 2e-4f * std::max(1.0f, kValues[k]));
    }
}

TEST(FiberTalairach, LandmarksOutOfOrderOrEqualAreRefusedAndNothingMoves)
{
    TalairachLandmarks equal = someLandmarks();
    equal.talRP.z = equal.talAC.z;   // a zero distance
    TalairachLandmarks swapped = someLandmarks();
    // RP becomes 193 and LP 52, which puts both on the wrong side of AC at 125.
    std::swap(swapped.talRP.z, swapped.talLP.z);
    for (const TalairachLandmarks& m : {equal, swapped}) {
        FiberStore s = storeOf(kValues);
        s.fiberLinesValid = true;
        QString why;
        EXPECT_FALSE(fibersAcpcToTalairach(s, m, why));
        EXPECT_FALSE(fibersTalairachToAcpc(s, m, why));
        EXPECT_TRUE(why.contains(QStringLiteral("RP < AC < LP")));
        // The x landmarks are valid here, so unchanged x values show that the order is checked on
        // all axes before any point moves.
        EXPECT_EQ(s.fiberGroups[0].fibers[0].x, kValues);
        EXPECT_EQ(s.fiberGroups[0].fibers[0].z, kValues);
        EXPECT_TRUE(s.fiberLinesValid);
    }
}

TEST(FiberTalairach, ColumnsOfTheDialogMapOntoTheAxes)
{
    const std::array<float, 3> columns{1, 2, 3};   // X, Y, Z
    EXPECT_EQ(fiberColumnsToAxes(columns, 2), (std::array<float, 3>{2, 3, 1}));
    EXPECT_EQ(fiberColumnsToAxes(columns, 1), columns);
    EXPECT_EQ(fiberColumnsToAxes(columns, 3), columns);
    EXPECT_EQ(fiberColumnsToAxes(columns, 1, true), (std::array<float, 3>{2, 3, 1}));
    // The type 2 shift is not its own inverse: applied twice, {1, 2, 3} becomes {3, 1, 2}. The way
    // back therefore needs the opposite shift.
    for (int type : {1, 2, 3})
        EXPECT_EQ(fiberAxesToColumns(fiberColumnsToAxes(columns, type), type), columns);
}
