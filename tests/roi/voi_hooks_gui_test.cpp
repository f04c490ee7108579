// The main window's VOI list seen from the rest of the program, offscreen: a
// VOI file loads; the slice view reports, plots and colours its VOIs; the
// averaging's VOI time courses come through the main window; the region
// report lists a VOI curve's voxels; "Define VOI..."
// of a plot window appends the plot's region as a VOI; mirroring and saving.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/roi_details_report.h"
#include "plots/time_course_plot_hooks.h"
#include "roi/define_roi_dlg.h"
#include "roi/voi_file.h"
#include "roi/voi_probability_map_creation_dlg.h"
#include "scripting/script_state.h"
#include "tests/roi/voi_test_lists.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The VTC box of the script, up to 30, 22 and 18, lies inside this volume. The script has its own
// numbers, so a smaller volume here would need a smaller box there.
constexpr int kX = 32, kY = 24, kZ = 20;

// VTC over box 2..30 x 2..22 x 2..18 at resolution 2; prints the signed
// course of the cells of (10, 9, 8) and (20, 9, 8).
const char* kWriter = R"PY(
import struct, sys
import numpy as np
path = sys.argv[1]
nx, ny, nz, n, r = 14, 10, 8, 17, 2
data = np.random.default_rng(2).integers(0, 65536, size=(nz, ny, nx, n)).astype('<u2')
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8H', n, r, 2, 2 + nx * r, 2, 2 + ny * r, 2, 2 + nz * r)
head += struct.pack('<Hfff2H', 1, 2000.0, 2.5, 1.25, 10, 0)
open(path, 'wb').write(head + data.tobytes())
d = data.view('<i2')
for x, y, z in [(10, 9, 8), (20, 9, 8)]:
    c = [int(np.floor((v - 2) / r + 0.5)) for v in (x, y, z)]
    print(' '.join(str(v) for v in d[c[2], c[1], c[0]]))
)PY";

// Each test gets a fresh main window with a small anatomical document and a linked VTC of 17
// volumes. The VOI file is written but not loaded, so a test starts with an empty list unless it
// loads the file itself.
class VoiHooksTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        // The flag and the hooks are global and may carry state from an earlier test. They are
        // reset before the window exists, because the tests rely on hooks that are in place
        // afterwards.
        closingCX = false;
        resetSliceViewHooks();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->show();
        ASSERT_TRUE(dir.isValid());
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        // A uniform 60 keeps the volume free of the value 240, with which a later test marks
        // voxels.
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), rec, why)) << why.toStdString();
        vtc = dir.filePath("S1_run.vtc");
        // The script writes the VTC and prints two courses in one run, so it must come before the
        // file is linked. Row 0 belongs to (10, 9, 8), the voxel of motor_S1, and row 1 to (20, 9,
        // 8), that of visual_S1.
        expected = referenceLines(kWriter, {vtc});
        ASSERT_EQ(expected.size(), 2u);
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->linkVTCFileChecked(vtc, true, 0));
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        ASSERT_NE(w, nullptr);
        view = w->view;
        QFile f(dir.filePath("two.voi"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each VOI holds one voxel, so its mean course is the course of a single VTC cell. The VTC
        // is listed by its bare name, which loading has to turn into a full path.
        f.write("FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: 2\n"
                "NameOfVOI: motor_S1\nColorOfVOI: 1 2 3\nNrOfVoxels: 1\n10 9 8\n"
                "NameOfVOI: visual_S1\nColorOfVOI: 200 10 10\nNrOfVoxels: 1\n20 9 8\nNrOfVOIVTCs: 1\nS1_run.vtc\n");
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early; the guarded pointer is then null and
        // deleting it does nothing. The window goes first and the globals are reset after it, so
        // that nothing it does while closing leaks into the next test.
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetSliceViewHooks();
        resetScriptState();
    }
    QList<TimeCoursePlotDlg*> plots() const
    {
        QList<TimeCoursePlotDlg*> out;
        // The document holds guarded pointers, so an entry may be null or another kind of window;
        // the cast gives null for both and the entry is skipped.
        for (const QPointer<QObject>& w : doc->TimeCourseWindows)
            if (auto* p = qobject_cast<TimeCoursePlotDlg*>(w.data()))
                out.append(p);
        return out;
    }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    QString vtc;
    std::vector<std::vector<double>> expected;
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = nullptr;
    RecordingFeedback feedback;
};

TEST_F(VoiHooksTest, SliceViewPlotsAndColoursTheListsVois)
{
    ASSERT_TRUE(window->loadVOIFile(dir.filePath("two.voi"), false));
    EXPECT_EQ(window->voiList.voiVTCFiles, QStringList{vtc});
    ASSERT_TRUE(g_SliceViewHooks.voiList);
    // Comparing addresses shows that the hook hands out the window's own list and not a copy.
    EXPECT_EQ(g_SliceViewHooks.voiList(), &window->voiList);

    // Its curve opens with numpy's course.
    view->showVOITC(0, 0, 0, 0, "motor_S1", true, false, false);
    ASSERT_EQ(plots().size(), 1);
    TimeCoursePlotDlg* plot = plots().first();
    ASSERT_EQ(plot->nrOfTimePoints, 17);
    // Exact comparison works because the values are signed 16-bit integers, which a float holds
    // without rounding, and the VOI has one voxel to average.
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ(plot->getTCValue(0, t), float(expected[0][size_t(t)])) << t;

    // The region report lists the VOI's one voxel (10, 9, 8).
    RoiDetailsInput details;
    details.plot = plot;
    details.anatomical = true;
    details.regions = &doc->clusterVoxels;
    const QString report = roiDetailsReport(details);
    ASSERT_TRUE(report.contains("ListOfVOIVoxels:"));
    // Section -1 is the text after the last dashed line, which leaves only the voxel rows.
    const QStringList rows = report.section("----------------------------------------------\n", -1).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1);
    QStringList xyz = rows[0].simplified().split(' ').mid(0, 3);
    // Sorting makes the check independent of the order in which the report writes the axes. It
    // compares numbers, since as text "10" would come before "8".
    std::sort(xyz.begin(), xyz.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(xyz, (QStringList{"8", "9", "10"}));

    // Overlay pixels take the VOI's colour (opacity 1).
    int cx = 0, cy = 0, cz = 0;
    // The overlay needs one byte per voxel before a VOI is added to it.
    doc->voiOverlay.assign(size_t(kX * kY * kZ), 255);
    ASSERT_TRUE(view->addVOIToVMROverlay("visual_S1", cx, cy, cz));
    doc->showVOIOverlay = true;
    doc->markOpacity = 1.0f;
    // The cross is put on the VOI's voxel so that the slices drawn pass through it.
    doc->CrossX = 20, doc->CrossY = 9, doc->CrossZ = 8;
    view->render3DVolume(0, 0);
    const QPointF p = picturePointOfVoxel(view->sliceLayout(), 0, 0, VoxelPoint{20, 9, 8});
    EXPECT_EQ(view->sliceBuffer.pixel(p.toPoint()), qRgb(200, 10, 10));
    // Drawing without the overlay gives the anatomy's colour at the same pixel, which the blend is
    // measured against. At opacity 0.5 the result is the mean of both: a base red of 60 would give
    // (200 + 60) / 2 = 130, with 1 allowed for rounding.
    doc->showVOIOverlay = false;
    view->render3DVolume(0, 0);
    const QRgb base = view->sliceBuffer.pixel(p.toPoint());
    doc->showVOIOverlay = true;
    doc->markOpacity = 0.5f;
    view->render3DVolume(0, 0);
    const QRgb half = view->sliceBuffer.pixel(p.toPoint());
    EXPECT_NEAR(qRed(half), (200 + qRed(base)) / 2.0, 1.0);
    EXPECT_NEAR(qBlue(half), (10 + qBlue(base)) / 2.0, 1.0);

    // The averaging's VOI time course goes through the main window.
    ASSERT_TRUE(doc->getVOITimeCourseOfVTC(vtc, 1));
    ASSERT_EQ(doc->RegionTimeCourse.size(), 17u);
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ(doc->RegionTimeCourse[size_t(t)], float(expected[1][size_t(t)])) << t;

    // "Define VOI..." appends the plot's region under the typed name.
    ASSERT_TRUE(g_TimeCoursePlotHooks.defineVOI);
    // The check must be set up before the hook is called, because the modal dialog blocks that
    // call until its button is clicked.
    const ModalCheck named = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<DefineROIDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_NameOfROI->setText("from plot");
        dlg->OkBtn->click();
    });
    g_TimeCoursePlotHooks.defineVOI(doc, plot);
    EXPECT_TRUE(named.ran());
    ASSERT_EQ(window->voiList.nrOfVOIs, 3);
    EXPECT_EQ(window->voiList.voiNames[2], "from plot");
    // One voxel with x = 10 shows that the new VOI took the region of the plot, which was opened
    // for motor_S1.
    EXPECT_EQ(voiStoredVoxels(window->voiList, 2).size(), 1u);
    EXPECT_EQ(voiStoredVoxels(window->voiList, 2)[0].x, 10);

    // A union of the two file VOIs, named by the caller.
    window->voiList.voiCombinationIndices = {0, 1};
    ASSERT_TRUE(window->defineCombinationVOI(false));
    // The call adds the voxels but no name here, so the name is appended to keep one name per VOI
    // before the list is mirrored and saved.
    window->voiList.voiNames.append("both");
    ASSERT_EQ(window->voiList.nrOfVOIs, 4);
    EXPECT_EQ(window->voiList.voiNrOfVoxels[3], 2);

    // Mirrored with the document's slice count and saved.
    window->mirrorVOIsLeftRight();
    // Mirroring runs along the stored z: slice 8 of 20 becomes 20 - 1 - 8 = 11.
    EXPECT_EQ(voiStoredVoxels(window->voiList, 0)[0].z, kZ - 1 - 8);
    window->saveVOIFile(dir.filePath("saved.voi"));
    VoiList again;
    ASSERT_TRUE(loadVOIFile(again, dir.filePath("saved.voi"), false));
    // The comparison comes after mirroring, so it covers the changed coordinates through saving
    // and loading.
    EXPECT_EQ(again.voiVoxels, window->voiList.voiVoxels);
    EXPECT_EQ(window->voiList.voiFileName, dir.filePath("saved.voi"));

    // The file name is kept between runs as "DefaultVOIFile".
    window->writeSettings();
    // Clearing the name first makes sure that the default read back comes from the settings and
    // not from the list.
    window->voiList.voiFileName.clear();
    ASSERT_TRUE(window->readSettings());
    EXPECT_EQ(window->defaultVOIFile, dir.filePath("saved.voi"));
}

TEST_F(VoiHooksTest, DefiningFromMarksOverlayAndClusters)
{
    VoiList& list = window->voiList;
    // Index with x fastest: (3, 2, 1) gives 3 + 32 * (2 + 24 * 1) = 835.
    auto at = [](int x, int y, int z) { return size_t(x) + size_t(kX) * (size_t(y) + size_t(kY) * size_t(z)); };
    // No marked voxel: the message and no dialog.
    window->defineVOI(doc, QString(), false, -1, false, nullptr, false, -1);
    EXPECT_EQ(feedback.messages.back().text, "ERROR: No voxels marked in specified color value !");
    // The two voxels are chosen so that the scan order shows: by slices (3, 2, 1) comes first,
    // while an order by x would put (1, 2, 3) first.
    doc->VMRData[at(3, 2, 1)] = 240;
    doc->VMRData[at(1, 2, 3)] = 240;
    // Cancel leaves the list alone; an empty name becomes "VOI: 1".
    {
        // The inner blocks limit each dialog check to its own call, so the handler for Cancel is
        // gone before the one for OK is set up.
        const ModalCheck cancel = whenModalShows([](QWidget* w) { qobject_cast<DefineROIDlg*>(w)->CancelBtn->click(); });
        window->defineVOI(doc, QString(), false, -1, false, nullptr, false, -1);
        EXPECT_TRUE(cancel.ran());
        EXPECT_EQ(list.nrOfVOIs, 0);
    }
    {
        const ModalCheck ok = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<DefineROIDlg*>(w);
            // These are the colours the dialog offers before anything is chosen. Red is then
            // overwritten in the dialog's field, and the new VOI must take the 1 from there.
            EXPECT_EQ(std::make_tuple(dlg->red, dlg->green, dlg->blue), std::make_tuple(138, 169, 217));
            dlg->red = 1;
            dlg->OkBtn->click();
        });
        window->defineVOI(doc, QString(), false, -1, false, nullptr, false, -1);
        EXPECT_TRUE(ok.ran());
    }
    ASSERT_EQ(list.nrOfVOIs, 1);
    EXPECT_EQ(list.voiNames[0], "VOI: 1");
    EXPECT_FALSE(list.voiCoordsTAL);   // a 32 x 24 x 20 volume
    EXPECT_EQ(list.overlayColorsR[0], 1);
    EXPECT_EQ(list.voiVoxels, (std::vector<std::int32_t>{3, 2, 1, 1, 2, 3}));   // slice by slice
    EXPECT_TRUE(list.voiModified);

    // Overlay bytes of a value, and a value nobody holds.
    doc->voiOverlay.assign(size_t(kX * kY * kZ), 255);
    doc->voiOverlay[at(5, 6, 7)] = 7;
    window->defineVOI(doc, "ov", true, 7, false, nullptr, false, -1);
    window->defineVOI(doc, "none", true, 9, false, nullptr, false, -1);
    EXPECT_EQ(feedback.messages.back().text, "ERROR: No voxels found !");
    // A cluster in list order.
    doc->clusterVoxels = {{{4, 4, 4, 0}, {2, 2, 2, 0}}};
    window->defineVOI(doc, "cl", false, -1, false, nullptr, true, 0);
    ASSERT_EQ(list.nrOfVOIs, 3);
    EXPECT_EQ(list.voiNames, (QStringList{"VOI: 1", "ov", "cl"}));
    EXPECT_TRUE(list.consistent());
    EXPECT_EQ(voiStoredVoxels(list, 1)[0].z, 7);
    EXPECT_EQ(voiStoredVoxels(list, 2)[1].x, 2);
}

TEST_F(VoiHooksTest, ProbabilityMapDialogAndDefineDialogColour)
{
    VoiList& list = window->voiList;
    addTestVoi(list, "S1_A", {10, 9, 8});
    addTestVoi(list, "S2_A", {10, 9, 8});
    // With the flag set, the part before the underscore is the VOI and the rest the subject, so
    // S1_A and S2_A count as two VOIs, S1 and S2. The radio button below reverses the reading: one
    // VOI, A, from two subjects.
    list.voiNamingVOISubj = true;
    VOIProbabilityMapCreationDlg dlg(window);
    EXPECT_EQ(dlg.size(), QSize(396, 305));
    ASSERT_TRUE(dlg.fillVOITable());
    EXPECT_EQ(dlg.PureVOIsLsWdg->count(), 2);   // "S1" and "S2" under <VOI>_<SUBJ>
    dlg.FirstSubjThenAreaOp->click();
    EXPECT_FALSE(list.voiNamingVOISubj);
    ASSERT_EQ(dlg.PureVOIsLsWdg->count(), 1);
    EXPECT_EQ(dlg.ButtonBox->button(QDialogButtonBox::Ok)->text(), "GO");
    // Nothing is selected after the table was refilled, so the calculation stops with a message.
    dlg.calculateProbabilityMaps();
    EXPECT_EQ(feedback.messages.back().text, "INFO - You must select at least one VOI to calculate probability map!");
    dlg.PureVOIsLsWdg->item(0)->setSelected(true);
    dlg.Resolution1x1x1Op->setChecked(true);
    dlg.ButtonBox->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(doc->cmpNrOfMaps, 1);
    EXPECT_EQ(doc->cmpResolution, 1);
    EXPECT_TRUE(doc->mapOverlayShown);

    // The colour button goes through the replaceable chooser.
    DefineROIDlg define(window);
    // The chooser is a global that the test replaces through the returned reference, so the old
    // one is kept and put back right after the click; otherwise later code would still get the
    // fixed colour.
    const ColorChooser saved = colorChooser();
    colorChooser() = [](QWidget*, const QColor&) { return QColor(7, 8, 9); };
    define.VOIColorBtn->click();
    colorChooser() = saved;
    EXPECT_EQ(std::make_tuple(define.red, define.green, define.blue), std::make_tuple(7, 8, 9));
    EXPECT_EQ(define.windowTitle(), "Define Volume-Of-Interest (VOI)");
}

}  // namespace
