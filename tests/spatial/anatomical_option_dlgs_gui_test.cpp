// The iso-voxel and standard-orientation dialogs: radio groups that always
// keep one choice, the framing read back, the 90-degree turns accumulating,
// the hovered axis and the preview against numpy.
#include "spatial/dialogs/anatomical_option_dlgs.h"

#include "document/cerebrix_zn_doc.h"
#include "spatial/orientation_preview.h"
#include "tests/support/python_reference.h"

#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

TEST(IsoVoxelDlg, DefaultsAndChoicesThatExcludeEachOther)
{
    IsoVoxelDlg dlg(nullptr, "IsoVoxelDlg", true);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("IsoVoxelDlg"));
    // isHidden() reports an explicit hide. isVisible() would be false for every widget here,
    // because the dialog is never shown.
    EXPECT_TRUE(dlg.V16GrpBx->isHidden());
    EXPECT_EQ(dlg.m_VoxelSizeX->text(), QStringLiteral("1.0"));
    EXPECT_EQ(dlg.framingCube(), 256);
    // 384 is clicked twice in a row: a second click on the chosen button must not clear it, or no
    // size would be left selected.
    struct Step {
        QRadioButton* button;
        int cube;
    } steps[] = {{dlg.CubeDim512Op, 512}, {dlg.CubeDim384Op, 384}, {dlg.CubeDim384Op, 384}, {dlg.CubeDim256Op, 256}};
    for (const Step& s : steps) {
        s.button->click();
        EXPECT_EQ(dlg.framingCube(), s.cube);
        // Adding up the four states catches both errors at once: 0 means that the choice was lost,
        // 2 that the old one stayed on.
        const int on = int(dlg.CubeDim256Op->isChecked()) + int(dlg.CubeDim384Op->isChecked()) +
                       int(dlg.CubeDim512Op->isChecked()) + int(dlg.CubeDim1024Op->isChecked());
        EXPECT_EQ(on, 1);
    }
    dlg.m_SincInterpolation->click();
    dlg.m_TrilinearInterpolation->click();
    EXPECT_TRUE(dlg.m_TrilinearInterpolation->isChecked());
    EXPECT_FALSE(dlg.m_SincInterpolation->isChecked());
    dlg.m_SincR->setValue(99);
    EXPECT_EQ(dlg.m_SincR->value(), 99);
}

TEST(ToStandardOrientationDlg, TurnsAccumulateAndFramingKeepsOneChoice)
{
    ToStandardOrientationDlg dlg(nullptr, "ToStandardOrientationDlg", true);
    dlg.initDisplay();
    dlg.RotateZPlus90Btn->click();
    dlg.RotateZPlus90Btn->click();
    // Two quarter turns about Z make 180 degrees, so x and y change sign and z stays: the diagonal
    // is -1, -1, 1. The tolerance absorbs float rounding in the turns.
    const C3dMatrix& m = dlg.rotationMatrix();
    EXPECT_NEAR(m(0, 0), -1.0f, 1e-6f);
    EXPECT_NEAR(m(1, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(m(2, 2), 1.0f, 1e-6f);
    dlg.RotateZMinus90Btn->click();
    dlg.RotateZMinus90Btn->click();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(dlg.rotationMatrix()(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
    dlg.RotateXPlus90Btn->click();
    dlg.ClearBtn->click();
    // Exact equality is possible here because Clear sets a fresh identity matrix instead of
    // turning back step by step.
    EXPECT_EQ(dlg.rotationMatrix(), C3dMatrix());

    EXPECT_EQ(dlg.framingChoice(), 256);
    dlg.KeepOrigDimsOp->click();
    // Keeping the original dimensions is reported as -1, so callers must test for it before using
    // the result as a cube size.
    EXPECT_EQ(dlg.framingChoice(), -1);
    dlg.CubeDim512Op->click();
    EXPECT_EQ(dlg.framingChoice(), 512);
    EXPECT_FALSE(dlg.KeepOrigDimsOp->isChecked());
}

TEST(ToStandardOrientationDlg, HoveringARotationButtonMarksItsAxis)
{
    ToStandardOrientationDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.initDisplay();
    // The enter event is made by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(dlg.RotateYPlus90Btn, &enter);
    // The tick is called directly instead of waiting for a timer; the hovered axis is read after
    // it, both on entering and on leaving.
    dlg.timerTick();
    EXPECT_EQ(dlg.hoveredAxis(), ToStandardOrientationDlg::Axis::Y);
    const QImage target = dlg.targetPreview().toImage();
    EXPECT_EQ(target.pixel(63, 20), qRgb(255, 255, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dlg.RotateYPlus90Btn, &leave);
    dlg.timerTick();
    EXPECT_EQ(dlg.hoveredAxis(), ToStandardOrientationDlg::Axis::None);
}

// Every second voxel of the middle plane, turned, nearest voxel with halves
// up, black outside: against numpy for a small volume and a 90-degree turn.
TEST(OrientationPreview, MatchesNumpyForASmallTurnedVolume)
{
    // Three different sizes make swapped axes show up as wrong values. Being even, they put the
    // centre on a half, for example 19.5 in x, so the sample offsets of this 90-degree turn land
    // on whole voxels: -1.5 + 19.5 = 18.
    const int X = 40, Y = 30, Z = 20;
    std::vector<std::uint8_t> vol(size_t(X * Y * Z));
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] = std::uint8_t((i * 13 + 1) % 256);
    C3dMatrix m;
    m.Rotate(0.0f, 90.0f, 0.0f);
    const QImage image = renderOrientationPreview(vol.data(), X, Y, Z, m);
    QStringList row;
    // Nine significant digits are enough to carry a float through text unchanged, so numpy works
    // with the same matrix.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            row << QString::number(double(m(r, c)), 'g', 9);
    const auto expected = referenceLines(QStringLiteral(R"(
import numpy as np
X, Y, Z = 40, 30, 20
vol = ((np.arange(X * Y * Z) * 13 + 1) % 256).reshape(Z, Y, X)
m = np.array([%1], dtype=np.float32).reshape(3, 3)
c = np.array([(X - 1) / 2, (Y - 1) / 2, (Z - 1) / 2], dtype=np.float32)
for r in range(128):
    out = []
    for q in range(128):
        p = m @ np.array([2 * q - 127.5, 2 * r - 127.5, 0.5], dtype=np.float32) + c
        i = np.floor(p + np.float32(0.5)).astype(int)
        inside = 0 <= i[0] < X and 0 <= i[1] < Y and 0 <= i[2] < Z
        out.append(int(vol[i[2], i[1], i[0]]) if inside else 0)
    print(' '.join(map(str, out)))
)")
                                              .arg(row.join(QLatin1Char(','))));
    // The row count is checked first because the loops below index into the result.
    ASSERT_EQ(expected.size(), 128u);
    // Mismatches are counted, so a wrong image gives one failure instead of up to 16384.
    int differing = 0;
    for (int r = 0; r < 128; ++r)
        for (int q = 0; q < 128; ++q)
            differing += qRed(image.pixel(q, r)) != int(expected[size_t(r)][size_t(q)]);
    EXPECT_EQ(differing, 0);
}
