// The cortical thickness measurement dialog offscreen (its proposal and the
// trilinear default), and Volumes > Cortical Thickness Measurement... end to
// end on a two-sphere VMR: the maps file beside the VMR, the thickness map
// shown, the volume untouched; Cancel and a refused volume change nothing.

#include "anatomy/dialogs/cortical_thickness_measurement_dlg.h"
#include "anatomy/thickness/thickness_names.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/thickness/sphere_phantom.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The dialog is built, filled and clicked without a main window or a modal loop: initDlg is called
// by hand, and the widgets are read directly.
TEST(ThicknessMeasurementDlg, ProposesTheMapFileAndStartsTrilinear)
{
    CerebrixZnDoc doc;
    doc.FileName = QStringLiteral("/data/s1/CG_WMGM.vmr");
    CorticalThicknessMeasurementDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Cortical Thickness Measurement"));
    EXPECT_EQ(dlg.size(), QSize(428, 250));
    dlg.initDlg();   // no document: nothing
    EXPECT_TRUE(dlg.ThicknessAndGradientsVMPFileEd->text().isEmpty());
    dlg.setDocument(&doc);
    // Choosing nearest neighbour first gives the later check its force: initDlg has to switch back
    // to trilinear, not merely find it still set.
    dlg.NearestNeighborIntegrationOp->click();
    EXPECT_TRUE(dlg.NearestNeighborIntegrationOp->isChecked());
    EXPECT_FALSE(dlg.TrilinearIntegrationOp->isChecked());
    dlg.initDlg();
    EXPECT_TRUE(dlg.TrilinearIntegrationOp->isChecked());
    EXPECT_FALSE(dlg.NearestNeighborIntegrationOp->isChecked());
    EXPECT_EQ(dlg.WMAndGMVMRFileEd->text(), QStringLiteral("CG_WMGM.vmr"));
    EXPECT_TRUE(dlg.WMAndGMVMRFileEd->isReadOnly());
    EXPECT_EQ(dlg.ThicknessAndGradientsVMPFileEd->text(), QStringLiteral("CG_WMGM_Thickness.vmp"));
    // The folder is dropped, and a name without an extension is kept whole, so "/data/s1/noext"
    // proposes "noext_Thickness.vmp".
    dlg.recommendResultingVMPFileName(QStringLiteral("/data/s1/noext"));
    EXPECT_EQ(dlg.ThicknessAndGradientsVMPFileEd->text(), QStringLiteral("noext_Thickness.vmp"));
    // An empty name must not yield a bare "_Thickness.vmp". The field held the noext proposal
    // until here, so the expected text also shows that it was rewritten.
    dlg.recommendResultingVMPFileName(QString());
    EXPECT_EQ(dlg.ThicknessAndGradientsVMPFileEd->text(), QStringLiteral("CG_WMGM_Thickness.vmp"));
    dlg.show();
    dlg.ComputeThicknessBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

class ThicknessMeasurementCommand : public MainWindowSuite
{
protected:
    // Saves the volume under a fixed name in the temporary folder and opens it through the window,
    // so the document has a real path to put the maps beside. The result may be null, so callers
    // assert on it before use.
    CerebrixZnDoc* openPhantom(const TestVolume& v)
    {
        const QString name = dir.filePath(QStringLiteral("CG_WMGM.vmr"));
        EXPECT_TRUE(gSaveVMR(name, v.dimX, v.dimY, v.dimZ, v.data.data()));
        return window->openFile(name, false);
    }
    // Has to keep the same stem as the name in openPhantom, because the tests look for the
    // proposed file here.
    QString mapFile() const { return dir.filePath(QStringLiteral("CG_WMGM_Thickness.vmp")); }
};

TEST_F(ThicknessMeasurementCommand, WritesAndShowsTheThicknessMapsBesideTheVmr)
{
    RecordingFeedback feedback;
    const TestVolume v = twoSpherePhantom(40, 8.0, 13.0);
    CerebrixZnDoc* doc = openPhantom(v);
    ASSERT_NE(doc, nullptr);
    QAction* action = window->findChild<QAction*>(QStringLiteral("cortexThicknessMeasurementAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    QString title, proposal;
    // Armed before the trigger, because the modal dialog holds up trigger() until this callback
    // closes it. What the checks need is copied into locals while the dialog is open.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<CorticalThicknessMeasurementDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        title = dlg->objectName();
        proposal = dlg->ThicknessAndGradientsVMPFileEd->text();
        dlg->ComputeThicknessBtn->click();
    });
    action->trigger();
    // Without this check, a dialog that never appeared would show up only as empty strings below.
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(title, QStringLiteral("CorticalThicknessMeasurementDlg"));
    EXPECT_EQ(proposal, QStringLiteral("CG_WMGM_Thickness.vmp"));
    EXPECT_TRUE(feedback.statusTexts.contains(
        QStringLiteral(" Measure cortical thickness of segmented WM-GM and GM-CSF volume...")));
    EXPECT_EQ(doc->VMRData, v.data);
    // Asserted, not just expected, because the lines below index maps 3 and 4. The last of the
    // five, index 4, is the only one shown.
    ASSERT_EQ(doc->cmpNrOfMaps, 5);
    EXPECT_EQ(doc->cmpNrOfShownMaps, 1);
    EXPECT_EQ(doc->cmpShownMaps.front(), 4);
    EXPECT_EQ(doc->cmpFileName, mapFile());
    ASSERT_TRUE(QFileInfo::exists(mapFile()));
    CerebrixZnDoc back;
    // This document has opened no volume, so it is given the phantom's 40 x 40 x 40 dimensions by
    // hand before the maps are read.
    back.ResolutionX = back.ResolutionY = back.DimZ = 40;
    ASSERT_EQ(back.loadCMPs(mapFile(), false), 1);
    ASSERT_EQ(back.cmpNrOfMaps, 5);
    EXPECT_EQ(back.CMPs[4].cmpMapName, QStringLiteral("Cortical Thickness"));
    EXPECT_EQ(back.CMPs[4].cmpMapType, 13);
    // Compared without a tolerance: what was written must equal what the open document holds.
    EXPECT_EQ(back.CMPs[3].cmpData, doc->CMPs[3].cmpData);
    EXPECT_EQ(back.CMPs[4].cmpData, doc->CMPs[4].cmpData);   // the smoothed thickness was saved
}

TEST_F(ThicknessMeasurementCommand, CancelOrNoGreyMatterWritesNothing)
{
    RecordingFeedback feedback;
    // 30 x 30 x 30 gives the 27000 voxels. Indices 5000 to 19999 become 200 and the rest stay 0,
    // so the volume holds just two values and the measurement finds no grey matter in it.
    TestVolume white{30, 30, 30, std::vector<unsigned char>(27000, 0)};
    for (size_t i = 5000; i < 20000; ++i)
        white.data[i] = 200;
    CerebrixZnDoc* doc = openPhantom(white);
    ASSERT_NE(doc, nullptr);
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        window->slotCortexThicknessMeasurement();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(doc->cmpNrOfMaps, 0);
    // No progress dialog means that the computation was not started. This is checked before the
    // second run, so it speaks for Cancel alone.
    EXPECT_TRUE(feedback.progressDialogs.empty());
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
        window->slotCortexThicknessMeasurement();
        EXPECT_TRUE(dialog.ran());
    }
    // Here the dialog was accepted, so the refusal comes from the volume itself: the user gets the
    // message, and neither maps nor a file are left behind.
    EXPECT_EQ(feedback.lastMessageText(), kNoGreyMatterMessage);
    EXPECT_EQ(doc->cmpNrOfMaps, 0);
    EXPECT_FALSE(QFileInfo::exists(mapFile()));
    EXPECT_EQ(doc->VMRData, white.data);
}

}  // namespace
