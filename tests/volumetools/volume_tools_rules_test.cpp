// Rules of the volume tools window without widgets: Talairach conversion both
// ways (against numpy), layouts, placement, key routing, the box presets, the
// landmark names, the two-volume choices and the VTC volume box.

#include "volumetools/volume_tools_rules.h"

#include "tests/support/python_reference.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TalairachFrame frame(float size, int offset = 0)
{
    TalairachFrame f;
    for (int a = 0; a < 3; ++a) {
        f.voxelSize[a] = size;
        f.offset[a] = offset;
    }
    return f;
}

TEST(VolumeToolsRules, RoundHalfUpAndClamped)
{
    EXPECT_EQ(roundHalfUp(-2.5), -2);
    EXPECT_EQ(roundHalfUp(-2.7), -3);
    EXPECT_EQ(roundHalfUp(2.5), 3);
    EXPECT_EQ(roundHalfUp(-0.5), 0);
    EXPECT_EQ(roundHalfUp(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(roundHalfUp(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(roundHalfUp(std::nan("")), 0);
}

TEST(VolumeToolsRules, TalairachOfTheCrossAtOneMillimetre)
{
    const TalairachFrame f = frame(1.0f);
    // Cross (100, 140, 160): y from X, z from Y, x from Z.
    EXPECT_EQ(talairachFromSystem(f, 0, 100.0f), 28);
    EXPECT_EQ(talairachFromSystem(f, 1, 140.0f), -12);
    EXPECT_EQ(talairachFromSystem(f, 2, 160.0f), -32);
    EXPECT_EQ(talairachFromSystem(f, 2, 128.0f), 0);
    EXPECT_EQ(systemFromTalairach(f, 0, 28), 100);
    EXPECT_EQ(systemFromTalairach(f, 1, -12), 140);
    EXPECT_EQ(systemFromTalairach(f, 2, -32), 160);
}

// Sizes that are no usable size count as 1 mm; the conversion scales the
// distance from AC (voxels) into millimetres, and back.
TEST(VolumeToolsRules, TalairachBothWaysAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    struct Case {
        float size;
        int offset;
        float coord;
        int tal;
    };
    const Case cases[] = {
        {1.0f, 0, 100.0f, 28},  {0.5f, 0, 100.0f, 28},  {0.5f, 0, 127.0f, -3}, {2.0f, 0, 131.0f, 7},
        {-1.0f, 0, 100.0f, 28}, {0.0f, 0, 140.0f, -12}, {1.0f, 10, 100.0f, 5}, {0.75f, -6, 90.5f, -11},
        {std::numeric_limits<float>::infinity(), 0, 100.0f, 28},
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << QStringLiteral("%1 %2 %3 %4").arg(double(c.size)).arg(c.offset).arg(double(c.coord)).arg(c.tal);
    const QString script = QStringLiteral(
        "import numpy as np, sys\n"
        "for line in sys.argv[1:]:\n"
        "    s, off, c, t = [float(v) for v in line.split()]\n"
        "    s = s if np.isfinite(s) and s > 0 else 1.0\n"
        "    tal = np.float32(s) * (np.float32(128) - (np.float32(c) + np.float32(off)))\n"
        "    back = 128 - t / s - off\n"
        "    print(int(np.floor(np.float64(tal) + 0.5)), int(np.floor(back + 0.5)))\n");
    const std::vector<std::vector<double>> ref = referenceLines(script, lines);
    ASSERT_EQ(ref.size(), std::size(cases));
    for (size_t i = 0; i < ref.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(lines[int(i)].toStdString());
        const TalairachFrame f = frame(c.size, c.offset);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(talairachFromSystem(f, axis, c.coord), int(ref[i][0]));
            EXPECT_EQ(systemFromTalairach(f, axis, c.tal), int(ref[i][1]));
        }
    }
}

TEST(VolumeToolsRules, LayoutFlagsEncodeTheThreeButtons)
{
    EXPECT_EQ(vmrLayoutOf({true, false}), 1);
    EXPECT_EQ(vmrLayoutOf({false, false}), 2);
    EXPECT_EQ(vmrLayoutOf({false, true}), 3);
    EXPECT_EQ(vmrLayoutOf({true, true}), 3);
    for (int layout = 1; layout <= 3; ++layout) {
        const VMRLayoutFlags f = vmrLayoutFlagsFor(layout == 1, layout == 3);
        EXPECT_EQ(vmrLayoutOf(f), layout);
        EXPECT_EQ(f.quadrantArrangement2, layout != 2);   // layout 3 also sets the global
    }
}

TEST(VolumeToolsRules, PlacementKeepsTheWindowOnTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    EXPECT_EQ(volumeToolsPosition({1000, 50}, 400, screen), QPoint(1000, 50));
    EXPECT_EQ(volumeToolsPosition({1300, 50}, 400, screen), QPoint(1200, 50));   // shifted by the excess
    EXPECT_EQ(volumeToolsPosition({100, -30}, 400, screen), QPoint(100, 0));     // never above the top
    // A second screen right of the first, with a panel at its top.
    EXPECT_EQ(volumeToolsPosition({3300, 10}, 400, QRect(1600, 24, 1920, 1056)), QPoint(3120, 24));
}

TEST(VolumeToolsRules, KeysGoToTheViewUnlessAnEditorHasTheFocus)
{
    using R = VolumeToolsKeyRoute;
    const struct {
        int key;
        const char* focus;
        R route;
    } cases[] = {
        {Qt::Key_F5, "QSpinBox", R::ToViewAndFocus},
        {Qt::Key_F12, "", R::ToViewAndFocus},
        {Qt::Key_F4, "", R::Swallow},
        {Qt::Key_Up, "", R::ToView},
        {Qt::Key_Left, "QSpinBox", R::Swallow},
        {Qt::Key_Down, "QDoubleSpinBox", R::Swallow},
        {Qt::Key_Right, "QLineEdit", R::Swallow},
        {Qt::Key_Up, "QPushButton", R::ToViewAndFocus},
        {Qt::Key_Up, "QComboBox", R::ToViewAndFocus},
        {Qt::Key_Escape, "", R::Swallow},   // Escape never closes the window
        {Qt::Key_A, "QPushButton", R::Swallow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeVolumeToolsKey(c.key, QString::fromLatin1(c.focus)), c.route) << c.key << " " << c.focus;
}

TEST(VolumeToolsRules, BoxPresets)
{
    EXPECT_EQ(fullSpaceBox(256, 200, 170), (SegmentationBox{0, 255, 0, 199, 0, 169}));
    EXPECT_EQ(talSpaceBox(TalairachLandmarks{}), (SegmentationBox{58, 230, 54, 170, 60, 196}));
    EXPECT_EQ(hemiSeparationWallBox(), (SegmentationBox{90, 175, 90, 150, 128, 128}));
}

TEST(VolumeToolsRules, LeftAndRightPointsFollowTheConvention)
{
    TalairachLandmarks m;
    EXPECT_EQ(landmarkNamed(m, "AC", true, false), &m.talAC);
    EXPECT_EQ(landmarkNamed(m, "IP", false, false), &m.talIP);
    EXPECT_EQ(landmarkNamed(m, "XX", false, true), nullptr);
    // Radiological: stored as named. Neurological: setting swaps, showing does not.
    EXPECT_EQ(landmarkNamed(m, "LP", true, true), &m.talLP);
    EXPECT_EQ(landmarkNamed(m, "LP", true, false), &m.talRP);
    EXPECT_EQ(landmarkNamed(m, "RP", true, false), &m.talLP);
    EXPECT_EQ(landmarkNamed(m, "RP", false, false), &m.talRP);
}

TEST(VolumeToolsRules, SecondaryDisplayTransitions)
{
    const SecondaryDisplay primary{false, 0}, secondary{true, 0}, blend1{true, 1}, blend2{true, 2};
    // Blend 1 twice returns to the primary volume.
    EXPECT_EQ(afterBlend(primary, 1), blend1);
    EXPECT_EQ(afterBlend(blend1, 1), primary);
    EXPECT_EQ(afterBlend(blend1, 2), blend2);
    EXPECT_EQ(afterBlend(secondary, 2), blend2);
    // From a blend, "Show secondary" shows it unblended; without a blend it toggles.
    EXPECT_EQ(afterShowSecondary(blend2), secondary);
    EXPECT_EQ(afterShowSecondary(primary), secondary);
    EXPECT_EQ(afterShowSecondary(secondary), primary);
    EXPECT_EQ(afterShowPrimary(blend1), primary);
    EXPECT_EQ(afterShowPrimary(primary), secondary);
}

TEST(VolumeToolsRules, VTCVolumeBox)
{
    EXPECT_EQ(clampedVTCVolumeBox(250, 200), 200);
    EXPECT_EQ(clampedVTCVolumeBox(200, 200), 200);
    EXPECT_EQ(clampedVTCVolumeBox(250, 0), 250);   // no VTC: left alone
    EXPECT_EQ(vtcVolumeIndex(200, 200), 199);
    EXPECT_EQ(vtcVolumeIndex(250, 200), 199);
    EXPECT_EQ(vtcVolumeIndex(1, 200), 0);
    EXPECT_EQ(vtcVolumeIndex(5, 0), -1);
}

}  // namespace

TEST(VolumeToolsRules, SegmentationTestCountsOnlyTheCentralBlock)
{
    struct Case {
        int dim;
        int x, y, z;          // one voxel set to `value`, the rest to `rest`
        unsigned char value, rest;
        bool expected;
    };
    const Case cases[] = {
        {256, 100, 100, 100, 240, 0, true},     // the block's first voxel
        {256, 159, 159, 159, 240, 0, true},     // its last
        {256, 160, 120, 120, 240, 0, false},    // outside: nothing counts
        {256, 99, 120, 120, 240, 0, false},
        {130, 129, 129, 129, 240, 0, true},     // the block ends at the dimension
        {100, 99, 99, 99, 240, 0, false},       // below 101: no block
        {256, 120, 120, 120, 241, 0, false},    // other marks count for neither side
        {256, 120, 120, 120, 240, 10, true},    // 10 and below are no intensity
        {256, 120, 120, 120, 240, 11, false},   // one mark against the block's intensities
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> v(size_t(c.dim) * c.dim * c.dim, c.rest);
        v[(size_t(c.z) * c.dim + c.y) * c.dim + c.x] = c.value;
        EXPECT_EQ(looksLikeSegmentation(v.data(), c.dim, c.dim, c.dim), c.expected)
            << c.dim << " " << c.x << " " << int(c.value) << " " << int(c.rest);
    }
    // Mostly marked with some intensities left: a segmentation.
    std::vector<unsigned char> v(size_t(256) * 256 * 256, 240);
    for (size_t i = 0; i < v.size(); i += 3)
        v[i] = 120;
    EXPECT_TRUE(looksLikeSegmentation(v.data(), 256, 256, 256));
    EXPECT_FALSE(looksLikeSegmentation(nullptr, 256, 256, 256));
}
