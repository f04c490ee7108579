// The tool box's threshold buttons offscreen: a VMR t map steps its lower
// threshold, an FMR map in FDR mode steps its q; Shift held steps nothing.
// The mask command writes the shown map's clusters; VOIs come from them and
// a VOI's details window lists its voxels.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "maps/slice_map_file.h"
#include "roi/roi_details_dlg.h"
#include "tests/maps/map_test_document.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Each test gets its own feedback recorder. Answers to questions and file prompts must be queued
// in rec before the action that asks, because the action reads them while it runs.
class MapCommands : public MainWindowSuite
{
protected:
    // Takes the type with its leading dot, so ".fmr" gives the document name "doc.fmr", which the
    // quit test looks for in the question.
    MDIWindow* addDocumentWindow(const char* type)
    {
        MDIWindow* w = window->newMDIWindow(true);
        w->doc->TypeExtension = QString::fromLatin1(type);
        w->doc->DocumentName = QStringLiteral("doc") + QString::fromLatin1(type);
        w->doc->FileName = dir.filePath(w->doc->DocumentName);
        w->doc->ProjectFolder = dir.path() + QLatin1Char('/');
        // The actions work on the active sub-window, so the new one is activated and pending
        // events are run before a test triggers anything. A later call moves the target to the
        // newer document.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
        return w;
    }
    // Finds an action by object name and returns null when there is none, so callers assert the
    // result before using it.
    QAction* toolBoxAction(const char* name)
    {
        for (QAction* a : window->toolBox()->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
    RecordingFeedback rec;
};

}  // namespace

TEST_F(MapCommands, ThresholdButtonsStepTheActiveMap)
{
    QAction* up = toolBoxAction("toolBoxIncreaseThresholdAction");
    QAction* down = toolBoxAction("toolBoxDecreaseThresholdAction");
    ASSERT_TRUE(up && down);
    ASSERT_TRUE(up->isEnabled() && down->isEnabled());

    MDIWindow* vmr = addDocumentWindow(".vmr");
    CerebrixZnDoc& d = *vmr->doc;
    // Eight voxels along each axis give the 512 values assigned below. The map's end coordinate of
    // 7 is inclusive, so it covers the same 8 positions.
    d.ResolutionX = d.ResolutionY = d.DimZ = 8;
    d.VMRData.assign(512, 100);
    d.vmpXStart = d.vmpYStart = d.vmpZStart = 0;
    d.vmpXEnd = d.vmpYEnd = d.vmpZEnd = 7;
    d.vmpNrOfMaps = 1;
    EXPECT_TRUE(d.allocateVMPMemory1(1));
    d.allocateVMPMemory2(1);
    d.vmpShownMaps = {0};
    d.vmpNrOfShownMaps = 1;
    d.VMPs[0].vmpThreshMin = 3.0f;
    d.VMPs[0].vmpThreshMax = 8.0f;
    up->trigger();
    EXPECT_EQ(d.VMPs[0].vmpThreshMin, 3.0f);   // no map overlay shown: nothing steps
    d.mapOverlayShown = true;
    up->trigger();
    // One press moves the threshold by 0.5. The two presses down that follow take 3.5 to 3.0 and
    // then to 2.5.
    EXPECT_EQ(d.VMPs[0].vmpThreshMin, 3.5f);
    down->trigger();
    down->trigger();
    EXPECT_EQ(d.VMPs[0].vmpThreshMin, 2.5f);
    g_ShiftReleaseKey = true;   // Shift held: the maps dialog opens, the click steps nothing
    {
        // The check is set up before the trigger because a modal dialog holds the call until it is
        // closed. Rejecting it lets trigger() return, and ran() catches the case where no dialog
        // came up.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "VolumeMapsDlg");
            qobject_cast<QDialog*>(w)->reject();
        });
        up->trigger();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(d.VMPs[0].vmpThreshMin, 2.5f);
    // The click has to use up the flag. If it stayed set, the presses on the FMR below would open
    // a dialog instead of stepping q.
    EXPECT_FALSE(g_ShiftReleaseKey);

    // This window is now the active one, so the same two actions reach f and no longer d.
    MDIWindow* fmr = addDocumentWindow(".fmr");
    CerebrixZnDoc& f = *fmr->doc;
    f.mapOverlayShown = true;
    f.currentMapType = 1;
    f.currentDF1 = 30;
    f.fdrEnabled = true;
    f.fdrQ = 0.05f;
    // Fills 500 ascending p values, evenly spaced from 0.0006 to 0.3.
    for (int i = 1; i <= 500; ++i)
        f.fdrPValues.p.push_back(float(i) / 500.0f * 0.3f);
    // The q sequence: 0.05 -> 0.04 ... 0.01 -> 0.009 ... -> 0.001, then FDR ends.
    const float expected[] = {0.04f, 0.03f, 0.02f, 0.01f, 0.009f, 0.008f, 0.007f, 0.006f, 0.005f,
                              0.004f, 0.003f, 0.002f, 0.001f};
    // Thirteen presses: four in steps of 0.01, then nine in steps of 0.001. The comparison has a
    // tolerance because q is a float.
    for (float q : expected) {
        up->trigger();
        EXPECT_NEAR(f.fdrQ, q, 1e-5);
        EXPECT_TRUE(f.fdrEnabled);
    }
    // Read after the q steps, so the next press is measured against whatever threshold they left.
    // That press switches FDR off, puts q back to 0.05 and raises the threshold by the usual 0.5.
    const float before = f.currentThreshMin;
    up->trigger();
    EXPECT_FALSE(f.fdrEnabled);
    EXPECT_NEAR(f.fdrQ, 0.05f, 1e-6);
    EXPECT_NEAR(f.currentThreshMin, before + 0.5f, 1e-5);
    EXPECT_EQ(d.VMPs[0].vmpThreshMin, 2.5f);   // the other document is untouched
}

TEST_F(MapCommands, CreateMaskFromMapWritesTheClusters)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    CerebrixZnDoc& d = *vmr->doc;
    d.ResolutionX = d.ResolutionY = d.DimZ = 12;
    d.VMRData.assign(12 * 12 * 12, 100);
    d.vmpXStart = d.vmpYStart = d.vmpZStart = 0;
    d.vmpXEnd = d.vmpYEnd = d.vmpZEnd = 11;
    d.vmpNrOfMaps = 1;
    EXPECT_TRUE(d.allocateVMPMemory1(1));
    d.allocateVMPMemory2(1);
    d.vmpShownMaps = {0};
    d.vmpNrOfShownMaps = 1;
    d.VMPs[0].vmpThreshMin = 2.0f;
    // The only voxel above the threshold of 2.0 lies at index 3 on all three axes of the 12 x 12 x
    // 12 map.
    d.VMPs[0].vmpData[(3 * 12 + 3) * 12 + 3] = 5.0f;
    QAction* action = window->findChild<QAction*>(QStringLiteral("createMaskFromVMPAction"));
    ASSERT_TRUE(action && action->isEnabled());
    rec.fileAnswers.push_back(dir.filePath("one.msk"));
    action->trigger();
    MskFileRecord mask;
    QString why;
    ASSERT_TRUE(readMskFile(dir.filePath("one.msk"), mask, why)) << why.toStdString();
    // Mask cells are 3 voxels wide, so voxel index 3 falls into cell 3 / 3 = 1 on each axis. The
    // count of 1 shows that no neighbouring cell was set.
    EXPECT_EQ(mask.resolution, 3);
    EXPECT_EQ(countMaskCells(mask), 1);
    EXPECT_EQ(mask.cells[(1 * mask.cellsY() + 1) * mask.cellsX() + 1], 1);
}

TEST_F(MapCommands, VoisFromMapClustersFillTheListAndReportDetails)
{
    CerebrixZnDoc& d = *addDocumentWindow(".vmr")->doc;
    makeShownMapDocument(d, 12, 12, 12);
    d.VMPs[0].vmpThreshMin = 2.0f;
    // Two separate clusters: one voxel at (3, 3, 3), and a pair that differs only in the fastest
    // index, 6 and 7, with slowest index 8 and middle index 2.
    d.VMPs[0].vmpData[(3 * 12 + 3) * 12 + 3] = 5.0f;
    d.VMPs[0].vmpData[(8 * 12 + 2) * 12 + 6] = 6.0f;
    d.VMPs[0].vmpData[(8 * 12 + 2) * 12 + 7] = 6.0f;
    QAction* action = window->findChild<QAction*>(QStringLiteral("createVOIsFromVMPClustersAction"));
    ASSERT_TRUE(action && action->isEnabled());
    rec.defaultAnswer = false;   // keep the map's cluster size (off): every cluster
    action->trigger();
    ASSERT_EQ(window->voiList.nrOfVOIs, 2);
    EXPECT_EQ(window->voiList.voiNames, (QStringList{"Cluster 1", "Cluster 2"}));
    EXPECT_EQ(window->voiList.voiNrOfVoxels, (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(d.VMPs[0].vmpClusterCheck);

    // The VOI index counts from zero, so 1 belongs to "Cluster 2", the pair of voxels. The window
    // is not modal, so the call returns while it is open and no modal check is needed.
    ROIDetailsDlg* details = window->showVOIDetails(&d, 1, QStringLiteral("Cluster 2"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->objectName(), QStringLiteral("ROIDetailsDlg"));
    EXPECT_FALSE(details->isModal());
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->ROIDetailsTxEd->font().family(), QStringLiteral("Courier New"));
    EXPECT_TRUE(details->ROIDetailsTxEd->toPlainText().contains("NrOfVoxels:            2"));
    // The row gives the slowest index, then the fastest, then the middle one, followed by the map
    // value: 8, 6, 2 and 6.0.
    EXPECT_TRUE(details->ROIDetailsTxEd->toPlainText().contains("  8   6   2     6.000000  "));
    details->close();
}

TEST_F(MapCommands, VoisFromMapClustersSayWhyNothingIsMadeOnAnFmrOrWithoutAMap)
{
    QAction* action = window->findChild<QAction*>(QStringLiteral("createVOIsFromVMPClustersAction"));
    ASSERT_TRUE(action);
    addDocumentWindow(".fmr");
    action->trigger();
    EXPECT_TRUE(rec.lastMessageText().contains("FMR")) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(rec.lastMessageText().contains("VMR")) << rec.lastMessageText().toStdString();
    CerebrixZnDoc& d = *addDocumentWindow(".vmr")->doc;
    d.ResolutionX = d.ResolutionY = d.DimZ = 12;
    d.VMRData.assign(12 * 12 * 12, 100);
    // Counting from here shows that the VMR without maps adds exactly one message to the one the
    // FMR caused.
    const size_t before = rec.messages.size();
    action->trigger();
    ASSERT_EQ(rec.messages.size(), before + 1);
    EXPECT_TRUE(rec.lastMessageText().contains("no volume map")) << rec.lastMessageText().toStdString();
    EXPECT_EQ(window->voiList.nrOfVOIs, 0);
}

// A GLM's slice maps that no map file holds are asked about on quit; Save writes them.
TEST_F(MapCommands, QuitAsksAboutUnsavedSliceMapsAndSaveWritesThem)
{
    CerebrixZnDoc& d = *addDocumentWindow(".fmr")->doc;
    d.NrOfSlices = 2;
    d.ResolutionX = 4;
    d.ResolutionY = 3;
    d.sliceMaps.assign(2, std::vector<float>(12, 0.0f));
    // Only the second slice gets values, from -1.0 to 1.75 in steps of 0.25. A float holds these
    // exactly, so the file can be compared with == afterwards.
    for (size_t i = 0; i < 12; ++i)
        d.sliceMaps[1][i] = 0.25f * float(i) - 1.0f;
    d.nrOfSliceMaps = 2;
    d.currentMapType = 1;
    d.currentDF1 = 58;
    ASSERT_TRUE(d.hasUnsavedSliceMaps());
    rec.defaultSaveChoice = SaveChoice::Save;
    // The name is given without an extension, and the file is read back below as glm_t.map.
    rec.fileAnswers.push_back(dir.filePath("glm_t"));
    // Without this, Qt would delete the window once the close is accepted, and the fixture and the
    // checks below still need it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith("The maps of \"doc.fmr\"")) << rec.messages[0].text.toStdString();
    SliceMapHeader h;
    std::vector<std::vector<float>> maps;
    QString why;
    ASSERT_TRUE(readSliceMapFile(dir.filePath("glm_t.map"), h, maps, why)) << why.toStdString();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1], d.sliceMaps[1]);
    EXPECT_FALSE(d.hasUnsavedSliceMaps());
}
