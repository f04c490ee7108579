// The Talairach transformation dialog offscreen: its form, the maps box with
// the proposals and the cubic-spline rule, the TAL and folder choosers, and
// the whole command through its opener.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/dialogs/talairach_transformation_dlg.h"
#include "tests/support/when_modal_shows.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// The dialog with both proposals set and the volume box checked. The separate suites below start
// from a bare dialog or go through the opener instead.
class TalairachDlg : public testing::Test {
protected:
    void SetUp() override
    {
        // Each proposal is a full path without extension; the dialog splits it into the folder and
        // name fields, here "/d" and "subj_TAL".
        dlg.recommendedVMRName = QStringLiteral("/d/subj_TAL");
        dlg.recommendedVMPName = QStringLiteral("/m/maps_TAL");
        dlg.ApplyTALToVMROp->setChecked(true);
        // Assigning the proposals does not touch the widgets, so the fields are filled by this
        // call, once the names and the box are set.
        dlg.updatedRecommendedFileNames();
    }

    std::pair<QString, QString> shown() const
    {
        return {dlg.m_ResultingFolder->text(), dlg.m_ResultingFileName->text()};
    }

    // Declared before the dialog, so it is constructed first and destroyed last and can answer for
    // the dialog's whole lifetime. Nothing passes it to the dialog explicitly.
    RecordingFeedback rec;
    TalairachTransformationDlg dlg;
};

TEST(TalairachDlgForm, StartsEmptyWithTheGivenTextsAndRanges)
{
    TalairachTransformationDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), " Talairach Transformation");
    // The bare form selects neither an interpolation nor a data set; those choices come from the
    // opener.
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{dlg.m_NearestNeighborInterpolation, dlg.m_TrilinearInterpolation,
                                                 dlg.m_CubicSplineInterpolation, dlg.m_SincInterpolation,
                                                 dlg.ApplyTALToVMROp, dlg.ApplyTALToVMPOp})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(dlg.m_SincInterpolationR->value(), 2);
    EXPECT_EQ(dlg.m_SincInterpolationR->maximum(), 10);
    EXPECT_TRUE(dlg.m_TALFileName->text().isEmpty());
    EXPECT_TRUE(dlg.m_TALFileName->isReadOnly());
    EXPECT_TRUE(dlg.m_ResultingFolder->isReadOnly());
    EXPECT_FALSE(dlg.m_ResultingFileName->isReadOnly());
    EXPECT_TRUE(dlg.GoBtn->isDefault());
    EXPECT_EQ(dlg.m_CubicSplineInterpolation->toolTip(), " Acceptable speed (few minutes), excellent quality");
    EXPECT_FALSE(dlg.m_SincInterpolation->whatsThis().isEmpty());
    EXPECT_EQ(dlg.VMRVMPExtensionLbl->text(), ".vmr/.vmp");
}

// Walks through all four states of the two boxes. The maps box alone decides which proposal is
// shown, but a click on either box writes both fields again.
TEST_F(TalairachDlg, MapsBoxChoosesTheProposalShown)
{
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("/d"), QStringLiteral("subj_TAL")));
    dlg.ApplyTALToVMPOp->click();
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("/m"), QStringLiteral("maps_TAL")));
    dlg.ApplyTALToVMROp->click();   // unchecks the volume: the maps' names stay
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("/m"), QStringLiteral("maps_TAL")));
    // Now neither box is checked, and the volume's proposal is shown because the maps box is off.
    dlg.ApplyTALToVMPOp->click();
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("/d"), QStringLiteral("subj_TAL")));
    dlg.m_ResultingFileName->setText(QStringLiteral("edited"));   // free to edit
    // The click refreshes the fields from the proposal, so the name typed above is lost.
    dlg.ApplyTALToVMROp->click();
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("/d"), QStringLiteral("subj_TAL")));
}

TEST_F(TalairachDlg, MapsBoxMovesCubicSplineToTrilinear)
{
    dlg.m_CubicSplineInterpolation->click();
    EXPECT_TRUE(dlg.m_CubicSplineInterpolation->isChecked());
    dlg.m_SincInterpolation->click();
    EXPECT_FALSE(dlg.m_CubicSplineInterpolation->isChecked());   // one choice at a time
    dlg.m_CubicSplineInterpolation->click();
    // Checking the maps box while cubic spline is selected has to move the choice to trilinear as
    // well as disable the button, otherwise a disabled option would remain selected.
    dlg.ApplyTALToVMPOp->click();
    EXPECT_TRUE(dlg.m_TrilinearInterpolation->isChecked());
    EXPECT_FALSE(dlg.m_CubicSplineInterpolation->isChecked());
    EXPECT_FALSE(dlg.m_CubicSplineInterpolation->isEnabled());
    dlg.ApplyTALToVMPOp->click();
    EXPECT_TRUE(dlg.m_CubicSplineInterpolation->isEnabled());
    EXPECT_FALSE(dlg.m_CubicSplineInterpolation->isChecked());   // not selected again
    EXPECT_TRUE(dlg.m_TrilinearInterpolation->isChecked());

    // Where the opener ruled cubic splines out, unchecking the maps keeps it out.
    TalairachDlgValues v = dlg.values();
    // The maps box is off when the values are taken, so the two clicks below check and uncheck it.
    // Unchecking may enable cubic spline again only where the opener had allowed it.
    v.cubicSplineEnabled = false;
    dlg.setValues(v);
    dlg.ApplyTALToVMPOp->click();
    dlg.ApplyTALToVMPOp->click();
    EXPECT_FALSE(dlg.m_CubicSplineInterpolation->isEnabled());
}

TEST_F(TalairachDlg, ChoosersTakeTalFilesAndFolders)
{
    // Each click uses up one answer, and an empty string stands for a cancelled chooser. The valid
    // file comes first, so the two later answers can show that they leave the field alone.
    rec.fileAnswers = {QStringLiteral("/x/a.TAL"), QStringLiteral("/x/b.txt"), QString()};
    for (int i = 0; i < 3; ++i)
        dlg.BrowseResultingFileBtn_2->click();
    EXPECT_EQ(dlg.m_TALFileName->text(), "/x/a.TAL");   // capitals accepted, .txt and cancel ignored

    rec.fileAnswers = {QStringLiteral("/out"), QString()};
    dlg.BrowseResultingFolderBtn->click();
    dlg.BrowseResultingFolderBtn->click();
    EXPECT_EQ(dlg.m_ResultingFolder->text(), "/out");
    // The file with the wrong extension is ignored without telling the user.
    EXPECT_TRUE(rec.messages.empty());
}

TEST(TalairachDlgCommand, OpenerPresetsAndCancelLeavesTheDocument)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    // The suffix matters: for the inverse, "_TAL" is replaced by "_UnTAL2ACPC" in the proposed
    // name, and the folder is taken from this path.
    doc.FileName = QStringLiteral("/d/subj_TAL.vmr");
    doc.cubicSplineInterpolation = true;
    doc.sincKernelSize = 6;
    TalairachDlgValues seen;
    QString title;
    bool segmentationShown = false;
    // Must be set up before the command runs, because the modal dialog blocks the call. The lambda
    // copies what it needs, as the dialog is not used after the command returns, and then closes
    // it with reject().
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<TalairachTransformationDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "TalairachTransformationDlg");
        title = d->windowTitle();
        // Asks whether the group would show together with its dialog, so the answer does not
        // depend on the dialog's own visibility.
        segmentationShown = d->SpecialProcessingOfSegmentationFilesGrpBx->isVisibleTo(d);
        seen = d->values();
        d->reject();
    });
    TalairachCommand cmd;
    cmd.inverse = true;
    cmd.talFileName = QStringLiteral("/t/subj.tal");
    cmd.segmentationLike = true;
    int opened = 0;
    cmd.openResult = [&](const QString&) { ++opened; };
    EXPECT_FALSE(runTalairachCommand(nullptr, doc, cmd));
    // Without this check, the test could go on with default values if the dialog had never
    // appeared.
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(title, " Inverse Talairach Transformation");
    EXPECT_TRUE(segmentationShown);
    EXPECT_TRUE(seen.growRegion && seen.prepareForReconstruction && seen.setSegmentationColorsToWhite);
    EXPECT_TRUE(seen.trilinear);
    // The document asks for cubic spline, but the inverse command offers trilinear instead.
    EXPECT_FALSE(seen.cubicSplineEnabled);
    EXPECT_EQ(seen.sincRadius, 6);
    EXPECT_EQ(seen.talFileName, "/t/subj.tal");
    EXPECT_EQ(seen.resultingFolder, "/d");
    EXPECT_EQ(seen.resultingFileName, "subj_UnTAL2ACPC");
    EXPECT_TRUE(seen.applyToVMR);
    EXPECT_FALSE(seen.applyToVMPEnabled);
    // Cancel: the switched interpolation is put back and nothing opens.
    EXPECT_TRUE(doc.cubicSplineInterpolation);
    EXPECT_FALSE(doc.trilinearInterpolation);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(TalairachDlgCommand, GoWithoutDataSetDoesNothing)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    // For the forward command, "_ACPC" gives way to "_TAL", so the proposal becomes "subj_TAL".
    doc.FileName = QStringLiteral("/d/subj_ACPC.vmr");
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<TalairachTransformationDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->SpecialProcessingOfSegmentationFilesGrpBx->isHidden());
        d->ApplyTALToVMROp->click();   // the preset check taken away
        d->GoBtn->click();
    });
    TalairachDlgValues back;
    // Go with both boxes off returns false without a message, yet the values are still handed back
    // through the last argument.
    EXPECT_FALSE(runTalairachCommand(nullptr, doc, TalairachCommand{}, &back));
    EXPECT_TRUE(dialog.ran());
    EXPECT_FALSE(back.applyToVMR);
    EXPECT_EQ(back.resultingFileName, "subj_TAL");
    EXPECT_TRUE(rec.messages.empty());
}

}   // namespace
