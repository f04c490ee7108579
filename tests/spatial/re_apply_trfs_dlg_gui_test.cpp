// The re-apply dialog: its widgets, the interpolation buttons excluding each
// other (none preset stays none), the R range, the browse buttons and the
// fields that cannot be typed into.
#include "spatial/dialogs/re_apply_trfs_dlg.h"

#include "foundation/recording_feedback.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(ReApplyTRFsDlg, FormTextsAndFields)
{
    ReApplyTRFsDlg dlg(nullptr, "ReApplyTRFsDlg", true);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("ReApplyTRFsDlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Re-Apply Spatial Transformations"));
    EXPECT_TRUE(dlg.m_SourceFile->isReadOnly());
    EXPECT_TRUE(dlg.m_OutputFolder->isReadOnly());
    EXPECT_FALSE(dlg.m_OutputFileName->isReadOnly());
    EXPECT_TRUE(dlg.GoBtn->isDefault());
    EXPECT_EQ(dlg.m_CubicSplineInterpolation->toolTip(), QStringLiteral(" Acceptable speed (few minutes), excellent quality"));
    EXPECT_TRUE(dlg.m_CubicSplineInterpolation->whatsThis().startsWith(QStringLiteral("Cubic spline interpolation is the")));
    // A value set from code is clamped to 2..64: 1 becomes 2, 100 becomes 64, and 3 passes
    // unchanged.
    struct {
        int preset;
        int shown;
    } ranges[] = {{1, 2}, {3, 3}, {100, 64}};
    for (const auto& r : ranges) {
        dlg.m_SincInterpolR->setValue(r.preset);
        EXPECT_EQ(dlg.m_SincInterpolR->value(), r.shown) << r.preset;
    }
    dlg.m_OutputFileName->setFocus();
    // The dialog is never shown; QTest sends the key events straight to the field, which takes
    // them because it is not read-only.
    QTest::keyClicks(dlg.m_OutputFileName, "x.vmr");
    EXPECT_EQ(dlg.m_OutputFileName->text(), QStringLiteral("x.vmr"));
}

TEST(ReApplyTRFsDlg, InterpolationButtonsExcludeEachOtherAndMayAllBeOff)
{
    ReApplyTRFsDlg dlg;
    // Reads the buttons anew at each call, in the order trilinear, cubic spline, sinc.
    auto states = [&] {
        return std::array<bool, 3>{dlg.m_TrilinearInterpolation->isChecked(), dlg.m_CubicSplineInterpolation->isChecked(),
                                   dlg.m_SincInterpolation->isChecked()};
    };
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, false}));
    dlg.m_SincInterpolation->click();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, true}));
    dlg.m_TrilinearInterpolation->click();
    EXPECT_EQ(states(), (std::array<bool, 3>{true, false, false}));
    dlg.m_TrilinearInterpolation->click();   // a second click keeps it on
    EXPECT_EQ(states(), (std::array<bool, 3>{true, false, false}));
    dlg.m_CubicSplineInterpolation->click();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, true, false}));
    // The caller can preset none.
    dlg.m_CubicSplineInterpolation->setChecked(false);
    // Qt's own exclusive groups (QButtonGroup or autoExclusive) ignore setChecked(false) on their
    // checked button. This expectation therefore breaks if the dialog's exclusion is replaced by a
    // plain exclusive group.
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, false}));
}

TEST(ReApplyTRFsDlg, BrowsingReplacesTheFieldsAndCancellingKeepsThem)
{
    RecordingFeedback rec;
    ReApplyTRFsDlg dlg;
    dlg.m_SourceFile->setText(QStringLiteral("/old/a.vmr"));
    dlg.m_OutputFolder->setText(QStringLiteral("/old"));
    // The answers are used up in click order, so they must match the four clicks below: a source
    // file, a cancelled choice, a folder, a cancelled choice.
    rec.fileAnswers = {QStringLiteral("/new/b.vmr"), QString(), QStringLiteral("/out"), QString()};
    dlg.BrowseSourceFileBtn->click();
    EXPECT_EQ(dlg.m_SourceFile->text(), QStringLiteral("/new/b.vmr"));
    dlg.BrowseSourceFileBtn->click();
    // The cancelled choice leaves the last pick in place; it neither empties the field nor brings
    // back /old/a.vmr.
    EXPECT_EQ(dlg.m_SourceFile->text(), QStringLiteral("/new/b.vmr"));
    dlg.BrowseOutputFolderBtn->click();
    EXPECT_EQ(dlg.m_OutputFolder->text(), QStringLiteral("/out"));
    dlg.BrowseOutputFolderBtn->click();
    // Same rule for the folder: the field keeps /out, the result of the previous click.
    EXPECT_EQ(dlg.m_OutputFolder->text(), QStringLiteral("/out"));
}
