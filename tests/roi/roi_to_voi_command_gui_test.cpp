// The regions of a functional project become VOIs from the main window: the
// region dialog offers "Convert to VOIs...", and the conversion dialog (the
// VTC creation form in its VOI mode) writes the VOI file and fills the list.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "roi/region_of_interest_fmr_dlg.h"
#include "spatial/dialogs/vtc_creation_dlg.h"
#include "spatial/trf_file.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/roi_file.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Both tests start from an open functional project whose region file and IA file lie in the
// temporary directory. addFunctionalProject() prepares it in the real main window, and each test
// then calls the slot behind the menu entry.
class RoiToVoiCommand : public MainWindowSuite
{
protected:
    // Call this before the slot under test: the slots take no document, so the project has to be
    // the active window by then. Slice thickness 3 plus gap 0 equals the in-plane 3 mm, and the
    // voxel count checked after the conversion depends on that.
    CerebrixZnDoc& addFunctionalProject()
    {
        MDIWindow* w = window->newMDIWindow(true);
        CerebrixZnDoc& d = *w->doc;
        d.TypeExtension = ".fmr";
        d.DocumentName = "run.fmr";
        d.FileName = dir.filePath(d.DocumentName);
        d.ProjectFolder = dir.path() + QLatin1Char('/');
        d.ResolutionX = 8, d.ResolutionY = 8, d.NrOfSlices = 4;
        d.InplaneResolutionX = d.InplaneResolutionY = 3.0f;
        d.SliceThickness = 3.0f, d.SliceGap = 0.0f;
        d.VoxelResolutionVerified = true;
        d.extraVMRTransf.makeIdentity();
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
        RoiFileRecord rec;
        RoiPlotEntry p;
        // Slices count from 1 here, so 2 is the second of the four slices.
        p.fromSlice = 2;
        p.pixelsX = {3};
        p.pixelsY = {4};
        rec.plots.push_back(p);
        d.roiFileName = dir.filePath("run.roi");
        QString why;
        EXPECT_TRUE(writeRoiFile(d.roiFileName, rec, why));
        TrfTransformation identity;
        identity.trfMatrix.makeIdentity();
        identity.extraVMRTransf.makeIdentity();
        identity.transformationType = 1;
        EXPECT_TRUE(writeTrfFile(dir.filePath("run_IA.trf"), identity, true, why));
        return d;
    }
    RecordingFeedback rec;
};

}  // namespace

TEST_F(RoiToVoiCommand, RegionDialogOffersTheConversion)
{
    addFunctionalProject();
    // The check has to be registered before the slot runs, because the slot does not return until
    // its modal dialog is closed; reject() closes it.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<RegionOfInterestFMRDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->ConvertToVOIsBtn->isEnabled());
        dlg->reject();
    });
    window->slotRegionOfInterestAnalysis();
    // If no dialog appeared, none of the expectations in the lambda would have run, so this has to
    // be checked apart.
    EXPECT_TRUE(dialog.ran());
}

TEST_F(RoiToVoiCommand, ConversionDialogWritesTheVoiFile)
{
    CerebrixZnDoc& d = addFunctionalProject();
    const QString ia = dir.filePath("run_IA.trf");
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<CreateVTCDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), "CreateVOIsFromROIsDlg");
        EXPECT_EQ(dlg->windowTitle(), " Create VMR-VOIs From FMR-ROIs");
        EXPECT_EQ(dlg->SourceFMRFileGrpBx->title(), "FMR Regions-Of-Interest File (ROI)");
        EXPECT_EQ(dlg->ResultingVTCFileGrpBx->title(), "Resulting VOI file");
        EXPECT_TRUE(dlg->BrowseSourceFMRFileBtn->isHidden());
        EXPECT_TRUE(dlg->OptionsBtn->isHidden());
        EXPECT_EQ(dlg->m_SourceFMRFile->text(), "run.roi");
        // With the other alignment names emptied, the identity IA file is the only step, and the
        // region keeps its size and place.
        dlg->iaTRFFileName = ia;
        dlg->faTRFFileName.clear();
        dlg->acpcTRFFileName.clear();
        dlg->talFileName.clear();
        dlg->resultFileName = dir.filePath("proposal.voi");
        // The typed name has neither folder nor extension, yet regions.voi is expected in the
        // temporary directory; it also has to win over proposal.voi.
        dlg->m_ResultingVTCFile->setText("regions");
        dlg->GoBtn->click();
    });
    window->slotConvertROIsToVOIs();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(QFile::exists(dir.filePath("regions.voi")));
    ASSERT_EQ(window->voiList.nrOfVOIs, 1);
    EXPECT_EQ(window->voiList.voiNames, QStringList{"VOI 1"});
    EXPECT_EQ(window->voiList.voiNrOfVoxels[0], 27);   // one 3 mm voxel
    // Only the dialog was given this name, so finding it in the document shows that the choice was
    // carried over.
    EXPECT_EQ(d.vtcIATRFFileName, ia);
}
