// The VTC preprocessing dialog driven by its boxes: exclusive unit groups,
// conversions on unit changes, the proposed name, GO's checks and the opener.
#include "preprocessing/dialogs/vtc_preprocessing_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The defaults give 300 volumes of 3 mm voxels at a TR of 2000 ms, so a time course of 600 s, on
// which the expected conversions below rest. TR is entered as text in its field after initDlg(),
// just as a user would change it.
std::unique_ptr<VTCPreprocessingDlg> makeDlg(int n = 300, int r = 3, float tr = 2000.0f)
{
    auto dlg = std::make_unique<VTCPreprocessingDlg>(nullptr, "VTCPreprocessingDlg", true);
    dlg->setVTC(n, r, QStringLiteral("/data/exp/run1.vtc"));
    dlg->initDlg();
    dlg->m_TR->setText(fieldText(tr));
    return dlg;
}

QString name(const VTCPreprocessingDlg& dlg)
{
    return dlg.m_NewVTCFileName->text();
}

// The proposed name is put together from the steps that are switched on, and each click rebuilds
// it. Switching a step off removes its own part and leaves the others as they were.
TEST(VTCPreprocessingDlg, StartsWithSpatialSmoothingAndItsName)
{
    auto dlg = makeDlg();
    EXPECT_EQ(name(*dlg), QStringLiteral("run1_SD3DVSS8.00mm.vtc"));
    EXPECT_TRUE(dlg->SpatialSmoothingParamsGrpBx->isEnabled());
    EXPECT_FALSE(dlg->TemporalSmoothingParamsGrpBx->isEnabled());
    EXPECT_EQ(dlg->m_TemporalSmoothingFWHMValue->text(), QStringLiteral("2.8"));
    EXPECT_FALSE(dlg->m_TemporalGaussianSmoothing->isChecked());

    dlg->m_PerformTemporalFiltering->click();
    EXPECT_TRUE(dlg->TemporalSmoothingParamsGrpBx->isEnabled());
    EXPECT_EQ(name(*dlg), QStringLiteral("run1_SD3DVSS8.00mm_LTR_THP3c.vtc"));
    // Gaussian smoothing in time has its own box and starts unticked, although its width of 2.8 is
    // already filled in. Only this click adds the width to the name.
    dlg->m_TemporalGaussianSmoothing->click();
    EXPECT_EQ(name(*dlg), QStringLiteral("run1_SD3DVSS8.00mm_LTR_THP3c_TDTS2.8s.vtc"));
    dlg->m_PerformSpatialFiltering->click();
    EXPECT_FALSE(dlg->SpatialSmoothingParamsGrpBx->isEnabled());
    EXPECT_EQ(name(*dlg), QStringLiteral("run1_LTR_THP3c_TDTS2.8s.vtc"));
}

// Plain check boxes act as radio buttons here, so the dialog itself must keep one ticked in each
// group.
TEST(VTCPreprocessingDlg, EachUnitGroupKeepsExactlyOneBoxAfterEveryClick)
{
    auto dlg = makeDlg();
    // The temporal boxes start disabled, and click() has no effect on a disabled box.
    dlg->m_PerformTemporalFiltering->click();
    const std::vector<std::vector<QCheckBox*>> groups = {
        {dlg->m_SpatialGaussInMm, dlg->m_SpatialGaussInVoxel},
        {dlg->m_SpatialSmoothingInSpaceDomain, dlg->m_SpatialSmoothingInFrequencyDomain},
        {dlg->m_TemporalSmoothingFWHMInSeconds, dlg->m_TemporalSmoothingFWHMInDataPoints},
        {dlg->m_TemporalHighPassFilterInCyclesInTimeCourse, dlg->m_TemporalHighPassFilterInHz,
         dlg->m_TemporalHighPassFilterInCyclesPerPoint},
    };
    for (const auto& group : groups) {
        for (QCheckBox* box : group) {
            // The second click lands on a box that is already ticked and would untick it. The
            // dialog has to tick it again, or the group would be left without a unit.
            for (int twice = 0; twice < 2; ++twice) {
                box->click();
                int checked = 0;
                for (QCheckBox* other : group)
                    checked += other->isChecked() ? 1 : 0;
                EXPECT_EQ(checked, 1) << box->objectName().toStdString();
                // This box is the exception: after a click it is unticked again and its neighbour
                // stays ticked, so the count is still one.
                const bool frequency = box == dlg->m_SpatialSmoothingInFrequencyDomain;
                EXPECT_EQ(box->isChecked(), !frequency) << box->objectName().toStdString();
            }
        }
    }
    // "Frequency domain" never stays: the space domain and its name part remain.
    EXPECT_TRUE(dlg->m_SpatialSmoothingInSpaceDomain->isChecked());
    EXPECT_TRUE(name(*dlg).startsWith(QStringLiteral("run1_SD3DV")));
}

TEST(VTCPreprocessingDlg, UnitClicksConvertTheFields)
{
    // Each case runs on its own dialog, so the field is named by a member pointer and looked up
    // once that dialog exists. With the defaults, 8 mm / 3 = 2.66667 voxels, 3 cycles / 600 s =
    // 0.005 Hz, 3 cycles / 300 points = 0.01, and 2.8 s / 2 s = 1.4 data points.
    struct Case
    {
        const char* what;
        std::function<void(VTCPreprocessingDlg&)> act;
        QLineEdit* VTCPreprocessingDlg::*field;
        const char* shown;
        const char* namePart;
    } cases[] = {
        {"8 mm to voxels", [](auto& d) { d.m_SpatialGaussInVoxel->click(); },
         &VTCPreprocessingDlg::m_SpatialSmoothingFWHMValue, "2.66667", "SS2.67vx"},
        {"and back to mm", [](auto& d) { d.m_SpatialGaussInVoxel->click(), d.m_SpatialGaussInMm->click(); },
         &VTCPreprocessingDlg::m_SpatialSmoothingFWHMValue, "8", "SS8.00mm"},
        {"2.5 voxels to mm",
         [](auto& d) {
             d.m_SpatialGaussInVoxel->click();
             // 2.5 voxels x 3 mm = 7.5 mm, but the field shows the whole number 8, so a change of
             // unit and back need not return the value typed.
             d.m_SpatialSmoothingFWHMValue->setText("2.5");
             d.m_SpatialGaussInMm->click();
         },
         &VTCPreprocessingDlg::m_SpatialSmoothingFWHMValue, "8", "SS8.00mm"},
        {"3 cycles to Hz", [](auto& d) { d.m_TemporalHighPassFilterInHz->click(); },
         &VTCPreprocessingDlg::m_TemporalHighPassFilterValue, "0.005", "_THP0.0050Hz"},
        {"3 cycles to cycles/point", [](auto& d) { d.m_TemporalHighPassFilterInCyclesPerPoint->click(); },
         &VTCPreprocessingDlg::m_TemporalHighPassFilterValue, "0.01", "_THP0.0100cp"},
        {"0.5 Hz to cycles",
         [](auto& d) {
             d.m_TemporalHighPassFilterInHz->click();
             // 0.5 Hz x 600 s would be 300 cycles. The result is held at 150, half of the 300
             // volumes.
             d.m_TemporalHighPassFilterValue->setText("0.5");
             d.m_TemporalHighPassFilterInCyclesInTimeCourse->click();
         },
         &VTCPreprocessingDlg::m_TemporalHighPassFilterValue, "150", "_THP150c"},
        {"2.8 s to data points", [](auto& d) { d.m_TemporalSmoothingFWHMInDataPoints->click(); },
         &VTCPreprocessingDlg::m_TemporalSmoothingFWHMValue, "1.4", "TS1.4dp"},
    };
    for (const Case& c : cases) {
        auto dlg = makeDlg();
        // Both temporal steps are switched on, so that their unit boxes react to clicks and their
        // parts appear in the name.
        dlg->m_PerformTemporalFiltering->click();
        dlg->m_TemporalGaussianSmoothing->click();
        c.act(*dlg);
        QLineEdit* field = (*dlg).*(c.field);
        EXPECT_EQ(field->text(), QLatin1String(c.shown)) << c.what;
        // setText() leaves the cursor at the end, so the dialog has to move it back for a long
        // value to show from its first digit.
        EXPECT_EQ(field->cursorPosition(), 0) << c.what;
        EXPECT_TRUE(name(*dlg).contains(QLatin1String(c.namePart))) << c.what << " " << name(*dlg).toStdString();
    }
    auto slow = makeDlg(300, 3, 2500.0f);
    slow->m_PerformTemporalFiltering->click();
    slow->m_TemporalSmoothingFWHMInDataPoints->click();
    // At a TR of 2.5 s, 5 data points are 12.5 s. Unlike the change from voxels to mm, this one
    // keeps the fraction.
    slow->m_TemporalSmoothingFWHMValue->setText("5");
    slow->m_TemporalSmoothingFWHMInSeconds->click();
    EXPECT_EQ(slow->m_TemporalSmoothingFWHMValue->text(), QStringLiteral("12.5"));
    // highPassUnit follows the order of the boxes: 1 for cycles in the time course, 2 for Hz and 3
    // for cycles per point.
    EXPECT_EQ(slow->highPassUnit, 1);
    slow->m_TemporalHighPassFilterInCyclesPerPoint->click();
    EXPECT_EQ(slow->highPassUnit, 3);
}

// With TR 0 the time course lasts 0 s, and both conversions would divide by zero. The number stays
// as typed, while the chosen unit still changes.
TEST(VTCPreprocessingDlg, ZeroTRLeavesTheValueButSwitchesTheUnit)
{
    auto dlg = makeDlg(300, 3, 0.0f);
    dlg->m_PerformTemporalFiltering->click();
    dlg->m_TemporalHighPassFilterInHz->click();
    EXPECT_EQ(dlg->m_TemporalHighPassFilterValue->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg->highPassUnit, 2);
    dlg->m_TemporalSmoothingFWHMInDataPoints->click();
    EXPECT_EQ(dlg->m_TemporalSmoothingFWHMValue->text(), QStringLiteral("2.8"));
}

TEST(VTCPreprocessingDlg, OverwriteShowsTheLinkedNameAndLocksTheField)
{
    auto dlg = makeDlg();
    dlg->m_OverwriteVTC->click();
    EXPECT_FALSE(dlg->m_NewVTCFileName->isEnabled());
    // Overwriting shows the name of the linked VTC without its folder. Unticking the box brings
    // back the name proposed from the current settings.
    EXPECT_EQ(name(*dlg), QStringLiteral("run1.vtc"));
    dlg->m_OverwriteVTC->click();
    EXPECT_TRUE(dlg->m_NewVTCFileName->isEnabled());
    EXPECT_EQ(name(*dlg), QStringLiteral("run1_SD3DVSS8.00mm.vtc"));
    // An emptied value leaves the name until the next change.
    dlg->m_SpatialSmoothingFWHMValue->setText(QString());
    EXPECT_EQ(name(*dlg), QStringLiteral("run1_SD3DVSS8.00mm.vtc"));
}

// The cut-off must lie below half the number of volumes: with 300 volumes, 150 is refused and 149
// accepted. A refusal reports one message and leaves the dialog open.
TEST(VTCPreprocessingDlg, GoRefusesACutOffTheFilterWouldSkip)
{
    RecordingFeedback rec;
    auto dlg = makeDlg(300);
    dlg->m_PerformTemporalFiltering->click();
    dlg->m_TemporalHighPassFilterValue->setText("150");
    // The dialog has to be shown first, or isVisible() could not tell a refused GO from an
    // accepted one.
    dlg->show();
    dlg->GoBtn->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains("not below half")) << rec.messages[0].text.toStdString();

    dlg->m_TemporalHighPassFilterValue->setText("149");
    // Has to come after the new filter value, because changing that value proposes a name again
    // and would overwrite the blank. A name of spaces only counts as no name.
    dlg->m_NewVTCFileName->setText(" ");
    dlg->GoBtn->click();
    EXPECT_TRUE(rec.lastMessageText().contains("name for the new VTC file"));
    EXPECT_TRUE(dlg->isVisible());

    // Puts the proposed name back in place of the blank, so the next GO passes both checks.
    dlg->checkNewVTCFileName();
    dlg->GoBtn->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Still the two refusals from above: the accepted GO reports nothing.
    EXPECT_EQ(rec.messages.size(), 2u);
}


TEST(VTCPreprocessingOpener, RefusesADocumentWithoutVTC)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    // Zero volumes is how the document says that it has no VTC. The opener then returns no value
    // and opens no dialog, but it still sets its status text.
    doc.VTCNrOfVolumes = 0;
    EXPECT_FALSE(openVTCPreprocessingDlg(nullptr, doc).has_value());
    EXPECT_TRUE(rec.statusTexts.last().contains("spatial/temporal filtering"));
    EXPECT_TRUE(rec.hasMessageContaining("INFO: No VTC file available."));
}

TEST(VTCPreprocessingOpener, PresetsTheDialogAndConvertsForTheFilters)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.VTCNrOfVolumes = 200;
    doc.VTCResolution = 2;
    doc.TR = 2500.0f;
    doc.LinkedVTCFile = QStringLiteral("/data/exp/run1.vtc");
    // Filled while the dialog is open and checked after the opener has returned, when the dialog
    // can no longer be reached.
    QString shownTR, shownSize;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<VTCPreprocessingDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("VTCPreprocessingDlg"));
        shownTR = dlg->m_TR->text();
        shownSize = dlg->m_VoxelResolution->text();
        dlg->m_PerformTemporalFiltering->click();
        // 200 volumes x 2.5 s = 500 s, and 3 / 500 = 0.006 Hz.
        dlg->m_TemporalHighPassFilterInHz->click();   // 3 cycles -> 0.006 Hz
        dlg->GoBtn->click();
    });
    const auto run = openVTCPreprocessingDlg(nullptr, doc);
    EXPECT_TRUE(dialog.ran());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(shownTR, QStringLiteral("2500"));
    EXPECT_EQ(shownSize, QStringLiteral("2 x 2 x 2"));
    // The name shown in the dialog is joined to the folder of the linked VTC.
    EXPECT_EQ(run->outputFile, QStringLiteral("/data/exp/run1_SD3DVSS8.00mm_LTR_THP0.0060Hz.vtc"));
    EXPECT_TRUE(run->anyStep());
    // The filters work in voxels and cycles, whatever units the dialog shows: 8 mm / 2 mm = 4
    // voxels.
    EXPECT_FLOAT_EQ(run->settings.spatialFWHMVoxels, 4.0f);
    // 0.006 Hz x 500 s gives the 3 cycles back. The value has passed through the text field and a
    // float, hence the tolerance.
    EXPECT_NEAR(run->settings.highPassCycles, 3.0f, 1e-5f);
    EXPECT_EQ(run->settings.highPassNrOfPoints, 200);
    EXPECT_FALSE(run->settings.linearTrend);

    // A cancelled dialog gives no value, the same result as for a document without a VTC.
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(openVTCPreprocessingDlg(nullptr, doc).has_value());
    EXPECT_TRUE(dialog2.ran());
}

}  // namespace
