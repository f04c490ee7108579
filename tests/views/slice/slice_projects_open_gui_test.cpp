// Slice projects in the slice view: FMR, DMR and AMR documents opened through
// File > Open (the workspace dispatch), the rectangles of time-course regions
// on the mosaic in their curves' colours, and the outline colours that
// regions of anatomical documents take from the windows showing them.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/amr_document.h"
#include "document/amr_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "plots/time_course_plot_dlg.h"
#include "scripting/script_state.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_overlays.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a main window for each test and publishes it through the global pCXZNMainWnd. The
// QPointer turns null if the window is destroyed early, which makes the delete in TearDown
// harmless in that case.
class SliceProjectsTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        // A process-wide flag: it is cleared here and again after the window is deleted, so that
        // one test's closing does not carry into the next.
        closingCX = false;
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1200, 900);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // directory.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetScriptState();
    }
    int windowCount() const { return int(window->workspaceZN()->subWindowList().size()); }
    // The cast gives null when no child window is active or the active one is of another type;
    // callers assert on it before use.
    MDIWindow* activeWindow() const { return qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow()); }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
};

// Takes one file of each kind through the menu action and then repeats the functional project with
// its data file removed. The dialog is answered by RecordingFeedback, so no user input is needed.
TEST_F(SliceProjectsTest, OpenCommandOpensFmrDmrAndAmrDocuments)
{
    QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(script.readAll());
    QTemporaryDir fmrDir;
    QTemporaryDir dmrDir;
    QString out;
    ASSERT_TRUE(runPython(code, out, {fmrDir.path(), "fmr", "2"})) << out.toStdString();
    ASSERT_TRUE(runPython(code, out, {dmrDir.path(), "dmr", "3"})) << out.toStdString();
    std::vector<QImage> slices(3, QImage(6, 4, QImage::Format_RGB32));
    const QList<QRgb> table = amrColourTable(currentAmrColourTables());
    // The images are filled with entries 20, 50 and 80 of the same table that is handed to the
    // encoder, so each colour has an entry there.
    for (size_t s = 0; s < slices.size(); ++s)
        slices[s].fill(table[int(20 + 30 * s)]);
    QByteArray bytes;
    QString why;
    ASSERT_TRUE(encodeAmrFile(slices, table, bytes, why)) << why.toStdString();
    ASSERT_TRUE(saveBytesSafely(dir.filePath("anat.amr"), bytes, why));

    struct Case {
        const char* what;
        QString file;
        const char* extension;
        int slices;
    } cases[] = {
        {"functional project", fmrDir.filePath("run.fmr"), ".fmr", 3},
        {"diffusion project", dmrDir.filePath("run.dmr"), ".dmr", 3},
        {"slice images", dir.filePath("anat.amr"), ".amr", 3},
    };
    QAction* open = window->findChild<QAction*>(QStringLiteral("fileOpenAction"));
    ASSERT_NE(open, nullptr);
    for (const Case& c : cases) {
        // A new recorder for each case, so the last message and status text belong to this file.
        RecordingFeedback rec;
        rec.fileAnswers = {c.file};
        const int before = windowCount();
        open->trigger();
        // Fatal on purpose: without a new window the active one would be the document of the
        // previous case, and the checks below would describe the wrong file.
        ASSERT_EQ(windowCount(), before + 1) << c.what << ": " << rec.lastMessageText().toStdString();
        MDIWindow* w = activeWindow();
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(w->doc->TypeExtension, QString::fromLatin1(c.extension)) << c.what;
        EXPECT_EQ(w->doc->FileName, c.file) << c.what;
        EXPECT_EQ(int(w->doc->SlicePixmaps.size()), c.slices) << c.what;
        // value() returns an empty string for an index out of range, so a case without status
        // texts fails the comparison instead of reading past the list.
        EXPECT_EQ(rec.statusTexts.value(rec.statusTexts.size() - 1), QStringLiteral(" Loaded document: ") + c.file)
            << c.what;
        EXPECT_FALSE(w->view->sliceBuffer.isNull()) << c.what;
    }
    // A project whose data file is gone does not open.
    QFile::remove(fmrDir.filePath("run.stc"));
    // The same project opened in the first case above, so the missing data file is what makes the
    // difference.
    RecordingFeedback rec;
    rec.fileAnswers = {fmrDir.filePath("run.fmr")};
    const int before = windowCount();
    open->trigger();
    EXPECT_EQ(windowCount(), before);
    EXPECT_FALSE(rec.messages.empty());
}

// Five slices starting with index 2 fill the six tiles as 2, 3, 4, 0, 1 and one empty tile. Slice
// index 0 is thus in tile (0 - 2 + 5) % 5 = 3.
TEST_F(SliceProjectsTest, RegionRectanglesSitOnTheirSliceTileInTheCurveColour)
{
    MDIWindow* w = window->newMDIWindow(true);
    CerebrixZnDoc* doc = w->doc;
    doc->TypeExtension = QStringLiteral(".fmr");
    doc->ResolutionX = doc->ResolutionY = 8;
    doc->NrOfSlices = 5;
    doc->LayoutNRows = 2;
    doc->LayoutNColumns = 3;
    doc->firstDisplaySlice = 2;
    doc->showSliceNumbers = false;
    doc->showBordersBetweenSlices = false;
    auto* plot = new TimeCoursePlotDlg;
    plot->document = doc;
    plot->sourceKind = kTimeCourseSourceSlices;
    TimeCourseRegionCurve c;
    c.values = {1, 2, 3};
    c.regionIndex = 1;   // slice 1 (index 0): tile 3 with the wrap, row 1 column 0
    // Region coordinates count from 1: columns 2 to 6 become pixels 1 to 5, and rows 3 to 7 become
    // 2 to 6 within the tile, or 10 to 14 in the picture.
    c.x1 = 2;
    c.x2 = 6;
    c.y1 = 3;
    c.y2 = 7;
    ASSERT_TRUE(plot->addCurve(c));
    plot->registerWithDocument();   // first window: green scheme
    // Three tiles of 8 pixels across and two down.
    QImage target(24, 16, QImage::Format_RGB32);   // one pixel a voxel
    target.fill(Qt::black);
    drawRegionRectangles(target, regionRectanglesOf({plot}), doc->NrOfSlices, doc->firstDisplaySlice,
                         doc->LayoutNRows, doc->LayoutNColumns, doc->ResolutionX, doc->ResolutionY);
    // Tile (row 1, column 0) starts at (0, 8): the box runs from (1, 10) to (5, 14).
    EXPECT_EQ(target.pixel(3, 10), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(5, 12), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(3, 12), qRgb(0, 0, 0));      // inside stays clear
    // This is the point in tile 1 that corresponds to (3, 10) in tile 3, so a box drawn on the
    // wrong tile would show here.
    EXPECT_EQ(target.pixel(11, 2), qRgb(0, 0, 0));      // nothing on another tile
    // A region whose tile lies beyond the layout is not drawn.
    QImage small(24, 8, QImage::Format_RGB32);
    small.fill(Qt::black);
    // One row of three tiles ends at tile 2, while the region needs tile 3.
    drawRegionRectangles(small, regionRectanglesOf({plot}), doc->NrOfSlices, doc->firstDisplaySlice, 1, 3, 8, 8);
    // Compares with an untouched black image, so a single stray pixel fails the test.
    EXPECT_EQ(small, [] {
        QImage i(24, 8, QImage::Format_RGB32);
        i.fill(Qt::black);
        return i;
    }());
    // The plot was created without a parent, so the test deletes it itself.
    delete plot;
}

// The order of the windows matters. Region 2 has a curve in both and is green as in the first;
// region 0 appears in the second window alone and takes the colour of its curve 1 there. The index
// -1 belongs to no region, and regions 1 and 3, which have no curve, stay white.
TEST(SliceOverlayColours, RegionsTakeTheirFirstCurvesColourElseWhite)
{
    TimeCoursePlotData first;
    first.nrOfCurves = 2;
    first.regionIndices[0] = 2;
    first.regionIndices[1] = -1;
    first.setPlotROIColor(0);
    TimeCoursePlotData second;
    second.nrOfCurves = 2;
    second.regionIndices[0] = 2;
    second.regionIndices[1] = 0;
    second.setPlotROIColor(2);
    const std::vector<QRgb> colours = regionOutlineColours(4, {&first, &second});
    EXPECT_EQ(colours, (std::vector<QRgb>{qRgb(235, 0, 0), qRgb(255, 255, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)}));
}

}  // namespace
