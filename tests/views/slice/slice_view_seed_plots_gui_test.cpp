// The dipole seed export and the curve plots of the slice view offscreen:
// the seed dialog's forms and results and the files each writes, the
// surface-window checks of the outside program; the beta plot following the
// mouse, the HRF plot and the IC fingerprint.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "emeg/send_cluster_to_besa_dlg.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store.h"
#include "plots/plot2d_dlg.h"
#include "scripting/script_state.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/besa_seed.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"
#include "views/slice/voxel_plots.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The three sizes differ, so a mix-up of axes in an index or a file changes the result.
constexpr int kX = 32, kY = 24, kZ = 20;

// The fixture opens a small uniform volume and redirects the places the export writes to: the
// current folder, the outside program's folder and the application data folder. Link function,
// path and input flags are globals shared by all tests of the process, so they are reset on both
// sides of a test.
class SliceViewSeedPlotsTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        closingCX = false;
        resetInputFlags();
        resetSliceViewHooks();
        g_besaSurfaceLink = nullptr;
        // Test mode redirects the standard locations away from the user's real data. It must be on
        // before copyFolder is computed further down.
        QStandardPaths::setTestModeEnabled(true);
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        ASSERT_TRUE(dir.isValid());
        VmrFileRecord vmr;
        vmr.dimX = kX;
        vmr.dimY = kY;
        vmr.dimZ = kZ;
        vmr.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), vmr, why)) << why.toStdString();
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
        view = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow())->view;
        ASSERT_NE(view, nullptr);
        view->slotDocumentChangedUpdate();
        // The view is given twice the picture's own size. Mouse positions are still computed from
        // currentScale() and not from a fixed 2.
        view->resize(pictureSize(view->sliceLayout()) * 2);
        previousDir = QDir::currentPath();
        QDir().mkpath(dir.filePath("work"));
        // The dipole file is written to the current folder, so a subfolder of the temporary folder
        // becomes current.
        QDir::setCurrent(dir.filePath("work"));
        PathToBESA = dir.filePath("besa");
        QDir().mkpath(PathToBESA);
        copyFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // This folder lies outside the temporary one and survives a run; a file left there could
        // otherwise satisfy the check for the copy.
        QFile::remove(copyFolder + "/SEED_SA.FSA");
        rec.messages.clear();
    }
    void TearDown() override
    {
        // Leaves the temporary folder before it is removed together with the fixture.
        QDir::setCurrent(previousDir);
        PathToBESA.clear();
        g_besaSurfaceLink = nullptr;
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetInputFlags();
        resetSliceViewHooks();
        resetScriptState();
    }
    // Runs the export and answers its dialog by the button's object name; returns the dialog's text.
    QString exportWith(const char* button, int x, int y, int z, QString* sendText = nullptr)
    {
        // The text is filled inside the callback while the dialog is open and returned after the
        // export has ended.
        QString text;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<SendClusterToBESADlg*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), QStringLiteral("SendClusterToBESADlg"));
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Seed Point"));
            EXPECT_EQ(dlg->clusterInfoGroup->title(), QStringLiteral("Cluster information"));
            text = dlg->seedText->toPlainText();   // the HTML shows runs of blanks as one
            if (sendText)
                *sendText = dlg->sendToBESABtn->text();
            // The name must belong to a button of the dialog. The click also ends the dialog,
            // without which the call below would not return.
            dlg->findChild<QPushButton*>(QLatin1String(button))->click();
        });
        view->sendSeedPointToBESA(x, y, z, true);
        EXPECT_TRUE(dialog.ran());
        return text;
    }

    // A guarded pointer turns null if the window is destroyed elsewhere, which keeps the delete in
    // TearDown valid.
    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    QString previousDir;
    QString copyFolder;
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = nullptr;
    RecordingFeedback rec;
};

}  // namespace

// With the setting off, the export offers only to save. The cancelled run comes first, while the
// folder is still empty, so the missing file proves that cancelling writes nothing.
TEST_F(SliceViewSeedPlotsTest, SeedWithoutTheOutsideProgramWritesOnlyTheDipoleFile)
{
    QSettings().setValue(QStringLiteral("UserHasBESA"), false);
    QString sendText;
    const QString text = exportWith("CancelBtn", 16, 12, 10, &sendText);
    EXPECT_EQ(sendText, QStringLiteral("Save seed point"));
    EXPECT_TRUE(text.contains(QLatin1String("Selected voxel: x = 16.0 y = 12.0 z = 10.0")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("BESA coordinates")));
    EXPECT_FALSE(QFile::exists(dir.filePath("work/seed_point.dpl")));   // cancelled: nothing written

    exportWith("SendToBESABtn", 16, 12, 10);
    // The fourth number of a seed is its count of cluster voxels. It is 0 here because no map is
    // loaded and the clicked voxel itself is the seed.
    EXPECT_EQ(fileBytes(dir.filePath("work/seed_point.dpl")), seedDipoleFileText({16, 12, 10, 0}, kX, kY, kZ));
    EXPECT_FALSE(QFile::exists(PathToBESA + "/SEED_SA.FSA"));

    // The dialog-less slot writes at once.
    view->sendSeedPointToBESA(1, 2, 3, false);
    EXPECT_EQ(fileBytes(dir.filePath("work/seed_point.dpl")), seedDipoleFileText({1, 2, 3, 0}, kX, kY, kZ));
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
}

// The refusals are tested before the successful export, so the absence of the dipole file after
// the loop shows that none of them wrote anything.
TEST_F(SliceViewSeedPlotsTest, OutsideProgramNeedsTheSurfaceWindowAndGetsBothFiles)
{
    QSettings().setValue(QStringLiteral("UserHasBESA"), true);
    // The cases climb the order of the checks: window, then mesh, then transformation. Each one
    // satisfies a condition more than the one before and so reaches the next message.
    struct Case {
        bool window, mesh, transformation;
        const char* message;
    } refusals[] = {
        {false, false, false, "INFO - Can not send seeded dipole position to BESA since surface window not available."},
        {true, false, false, "INFO - Can not send seeded dipole position to BESA since no mesh in surface window "
                             "available."},
        {true, true, false, "INFO - Surface available but EEG/MEG - fMRI transformation not defined!\n\nLoad SFH file "
                            "and fit fiducials/surface points if necessary, then try again."},
    };
    for (const Case& c : refusals) {
        // The case is captured by value because the function is stored in a global that outlives
        // this loop pass.
        g_besaSurfaceLink = [c](QObject*) { return BesaSurfaceLink{c.window, c.mesh, c.transformation, {}}; };
        rec.messages.clear();
        view->sendSeedPointToBESA(16, 12, 10, true);   // no dialog comes up
        ASSERT_EQ(rec.messages.size(), 1u) << c.message;
        EXPECT_EQ(rec.messages.back().text, QLatin1String(c.message));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("work/seed_point.dpl")));

    g_besaSurfaceLink = [](QObject*) {
        // The mapping treats each axis differently, so a swapped or skipped one would show: voxel
        // (16, 12, 10) becomes (0, -12, 10.5).
        return BesaSurfaceLink{true, true, true, [](float& x, float& y, float& z) { x -= 16, y = -y, z += 0.5f; }};
    };
    QString sendText;
    const QString text = exportWith("SendToBESABtn", 16, 12, 10, &sendText);
    EXPECT_EQ(sendText, QStringLiteral("Send to BESA"));
    EXPECT_TRUE(text.contains(QLatin1String("BESA coordinates: x = 0.0 y = -12.0 z = 10.5")))
        << text.toStdString();
    EXPECT_EQ(fileBytes(PathToBESA + "/SEED_SA.FSA"), besaSourceFileText(0, -12, 10.5f));
    // The source file is written a second time to the application data folder, with the same
    // transformed position. The dipole file checked next keeps the untransformed voxel.
    EXPECT_EQ(fileBytes(copyFolder + "/SEED_SA.FSA"), besaSourceFileText(0, -12, 10.5f));
    EXPECT_EQ(fileBytes(dir.filePath("work/seed_point.dpl")), seedDipoleFileText({16, 12, 10, 0}, kX, kY, kZ));
}

// Clusters are gathered over three dialogs: joining keeps the document in gathering mode, and the
// final export combines everything and resets that state.
TEST_F(SliceViewSeedPlotsTest, GatheredClustersGiveTheirVoxelWeightedCentre)
{
    QSettings().setValue(QStringLiteral("UserHasBESA"), false);
    // One map over the whole volume with three separate blobs of 2, 1 and 3 voxels.
    doc->vmpNrOfMaps = 1;
    // The end coordinates of the map are included in its range, so 0 to kX - 1 covers all kX
    // columns and the data has kX * kY * kZ values.
    doc->vmpXStart = 0, doc->vmpXEnd = kX - 1;
    doc->vmpYStart = 0, doc->vmpYEnd = kY - 1;
    doc->vmpZStart = 0, doc->vmpZEnd = kZ - 1;
    VolumeMapAR map = newVolumeMapAR(0);
    // Blob voxels hold 5 and the rest 0, so a threshold of 2 separates them clearly.
    map.vmpThreshMin = 2.0f;
    map.vmpData.assign(size_t(kX * kY * kZ), 0.0f);
    // Voxels of a blob touch along x or y, and the blobs lie far apart. The index runs fastest in
    // x, then y, then z: voxel (4, 4, 4) is at (4 * 24 + 4) * 32 + 4 = 3204.
    const int blobs[][3] = {{4, 4, 4}, {5, 4, 4}, {20, 10, 8}, {10, 18, 15}, {10, 19, 15}, {10, 20, 15}};
    for (const auto& v : blobs)
        map.vmpData[size_t((v[2] * kY + v[1]) * kX + v[0])] = 5.0f;
    doc->VMPs = {map};
    doc->vmpShownMaps = {0};
    doc->vmpNrOfShownMaps = 1;
    doc->volumeMapsOverlaid = true;

    QString text = exportWith("JoinClusterBtn", 4, 4, 4);
    EXPECT_TRUE(text.contains(QLatin1String("Number of voxels: 2"))) << text.toStdString();
    EXPECT_TRUE(doc->seedAddToCluster);
    // The dialog counts the voxels gathered so far, not those of the clicked blob: 2, then 2 + 1 =
    // 3, then 3 + 3 = 6.
    text = exportWith("JoinClusterBtn", 20, 10, 8);
    EXPECT_TRUE(text.contains(QLatin1String("Number of voxels: 3"))) << text.toStdString();
    EXPECT_EQ(doc->clusterVoxels.size(), 2u);   // both shown until the export
    text = exportWith("SendToBESABtn", 10, 19, 15);
    EXPECT_TRUE(text.contains(QLatin1String("Number of voxels: 6"))) << text.toStdString();
    EXPECT_FALSE(doc->seedAddToCluster);
    EXPECT_EQ(doc->clusterCount, 0);
    // (4 + 5 + 20 + 30) / 6, (4 + 4 + 10 + 18 + 19 + 20) / 6, (4 + 4 + 8 + 45) / 6
    const SeedPoint centre{59.0f / 6, 75.0f / 6, 61.0f / 6, 6};
    // Each voxel counts once, giving x = 59 / 6, about 9.83. Averaging the three blob centres 4.5,
    // 20 and 10 would give 11.5 instead, so the file tells the two methods apart.
    EXPECT_EQ(fileBytes(dir.filePath("work/seed_point.dpl")), seedDipoleFileText(centre, kX, kY, kZ));

    // Without the maps overlaid the clicked voxel is the seed, even on a blob.
    doc->volumeMapsOverlaid = false;
    view->sendSeedPointToBESA(20, 10, 8, false);
    EXPECT_EQ(fileBytes(dir.filePath("work/seed_point.dpl")), seedDipoleFileText({20, 10, 8, 0}, kX, kY, kZ));
}

// No dialog handler is installed, as the request has to be refused before any dialog opens.
TEST_F(SliceViewSeedPlotsTest, ContextEntryNeedsAVoxelUnderThePress)
{
    QSettings().setValue(QStringLiteral("UserHasBESA"), false);
    // The slot takes the voxel from the stored mouse position; a negative one lies outside the
    // picture and hits no voxel.
    view->mousePos = QPoint(-40, -40);
    view->slotSendSeedToBESADlg();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("INFO - Selected coordinates invalid.\nSeed point specification cancelled."));
    EXPECT_FALSE(QFile::exists(dir.filePath("work/seed_point.dpl")));
}

TEST_F(SliceViewSeedPlotsTest, BetaPlotFollowsTheVoxelUnderTheMouse)
{
    // Of six predictors two are confounds, which leaves the four points expected in the plot.
    doc->NrOfPredictors = 6;
    doc->NrOfStudies = 1;
    doc->NrOfConfoundsSet = 2;
    doc->GLMBox = VolumeBox{0, kX - 1, 0, kY - 1, 0, kZ - 1, 1};   // one functional voxel per anatomical voxel
    // The end coordinates of this box are not included, unlike those of a volume map, so the box
    // has 31 x 23 x 19 = 13547 voxels.
    const size_t perMap = size_t(kX - 1) * (kY - 1) * (kZ - 1);
    doc->glmBetaMaps.assign(6 * perMap, 0.0f);
    // Each value encodes its predictor and its voxel, so that reading the wrong map or the wrong
    // voxel gives a different number.
    for (size_t i = 0; i < doc->glmBetaMaps.size(); ++i)
        doc->glmBetaMaps[i] = float(i / perMap) + 0.001f * float(i % perMap) + 0.5f;

    view->createBetaPlotDlg(false);
    ASSERT_TRUE(view->betaPlot);
    // The guarded pointer lets later steps check that the same window is reused and not replaced.
    QPointer<Plot2DDlg> first = view->betaPlot;
    EXPECT_EQ(first->windowTitle(), QStringLiteral(" Voxel Beta Plot"));
    EXPECT_EQ(first->NrOfCurves, 1);
    EXPECT_EQ(first->NrOfCurveDataPoints[0], 4);
    EXPECT_TRUE(first->isVisible());
    view->createBetaPlotDlg(false);   // kept
    EXPECT_EQ(view->betaPlot, first);

    // A move over the sagittal plane through z = 10 reports voxel (12, 7, 10).
    doc->CrossZ = 10;
    // The view has to take over the new cross position before the layout is used to find the
    // voxel's place on screen.
    view->slotDocumentChangedUpdate();
    const QPointF p = picturePointOfVoxel(view->sliceLayout(), 0, 0, VoxelPoint{12, 7, 10}) * view->currentScale();
    QTest::mouseMove(view, QPoint(roundPixel(float(p.x())), roundPixel(float(p.y()))));
    std::vector<std::vector<float>> expected;
    ASSERT_TRUE(voxelBetaValues(*doc, 12, 7, 10, expected));
    EXPECT_EQ(first->curveValues[0], expected[0]);
    // The plot starts with map 2, so the two confounds come first in the data and are skipped. The
    // voxel index is (10 * 23 + 7) * 31 + 12 = 7359, which gives 2.5 + 7.359 = 9.859.
    EXPECT_FLOAT_EQ(first->curveValues[0][0], 2.5f + 0.001f * float((10 * (kY - 1) + 7) * (kX - 1) + 12));

    // The main window's command refreshes the open plot where the user left it.
    first->move(first->pos() + QPoint(37, 23));
    const QPoint placed = first->pos();
    QAction* command = window->findChild<QAction*>(QStringLiteral("voxelBetaPlotAction"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(view->betaPlot, first);
    EXPECT_EQ(first->pos(), placed);
    EXPECT_EQ(first->curveValues[0].size(), 4u);

    // Separate predictors without the random-effects form: no plot.
    delete view->betaPlot.data();
    doc->glmSeparatePredictors = 2;
    view->createBetaPlotDlg(true);
    EXPECT_FALSE(view->betaPlot);
}

// The two plots differ in how they treat a second request: the HRF plot is recomputed in its
// window, while a fingerprint gets a new one.
TEST_F(SliceViewSeedPlotsTest, HrfPlotAndFingerprintTakeTheirValues)
{
    doc->HRFValues = {6, 16, 1, 1, 6, 0, 40};
    view->createHRFPlotDlg();
    ASSERT_TRUE(view->hrfPlot);
    Plot2DDlg* hrf = view->hrfPlot;
    EXPECT_EQ(hrf->objectName(), QStringLiteral("HRFPlot"));
    EXPECT_EQ(hrf->curveValues[0], hrfPlotValues(doc->HRFValues));   // the first 32 of 41
    // The parameters change between the calls, so a window that was merely kept without
    // recomputing would fail the comparison.
    doc->HRFValues = {5, 15, 1, 1, 6, 0, 32};
    view->createHRFPlotDlg();   // the same window, recomputed
    EXPECT_EQ(view->hrfPlot.data(), hrf);
    EXPECT_EQ(hrf->curveValues[0], hrfPlotValues(doc->HRFValues));

    view->createICFingerprintPlot(5);
    ASSERT_TRUE(view->icFingerprintPlot);
    EXPECT_EQ(view->icFingerprintPlot->objectName(), QStringLiteral("ICFingerprintPlot"));
    float values[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    // The arguments are the curve index, the number of values and the values. An update takes
    // effect only if curve and length match the plot, and the five zeros checked below are what it
    // starts with.
    view->updateICFingerprintPlot(0, 4, values);   // another length: nothing
    view->updateICFingerprintPlot(1, 5, values);   // another curve: nothing
    EXPECT_EQ(view->icFingerprintPlot->curveValues[0], std::vector<float>(5, 0.0f));
    view->updateICFingerprintPlot(0, 5, values);
    EXPECT_EQ(view->icFingerprintPlot->curveValues[0], std::vector<float>(values, values + 5));
    // The view's pointer moves on to the new window, so the first one needs its own guarded
    // pointer to show that it still exists.
    QPointer<Plot2DDlg> firstFingerprint = view->icFingerprintPlot;
    view->createICFingerprintPlot(3);   // a new window; the first stays open
    EXPECT_NE(view->icFingerprintPlot.data(), firstFingerprint.data());
    EXPECT_FALSE(firstFingerprint.isNull());
}
