// Region files of a functional project in the slice view: two rectangle
// regions saved as ".roi" load back into windows with the same regions and
// the pixel means of the project's slice data (read by numpy from the slice
// files of an independent writer); a malformed file opens no window.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "scripting/script_state.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/roi_file.h"
#include "roi/region_of_interest_fmr_dlg.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <QMouseEvent>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The box holds x1, x2, y1, y2 counted from 1 with both ends included, while xs and ys are
// parallel lists of pixels counted from 0. The second region shows the shift: box columns 3 to 5
// of row 2 are the pixels (2, 1), (3, 1) and (4, 1). The slice number also counts from 1.
struct Region {
    int slice;
    int box[4];
    std::vector<int> xs, ys;
};

// Two regions of the 5 x 2 slices of the 3-slice, 4-volume test project.
const Region kRegions[] = {
    {1, {1, 2, 1, 2}, {0, 1, 0, 1}, {0, 0, 1, 1}},
    {3, {3, 5, 2, 2}, {2, 3, 4}, {1, 1, 1}},
};

// Each test gets its own main window and a fresh project in a temporary folder. Helpers create
// region windows either directly or by a simulated drag, and windows() reads back what the
// document holds, so saving and loading can be compared through the document's own list.
class SliceViewRegionFilesTest : public TemporarySettingsSuite
{
protected:
    // A fatal failure in here makes the test framework skip the test body but still run TearDown,
    // which is why the bodies use doc and view without checking them for null.
    void SetUp() override
    {
        closingCX = false;
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1200, 900);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        ASSERT_TRUE(dir.isValid());
        QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        // The script writes the project into the temporary folder, so it has to succeed before
        // run.fmr can be opened below.
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path(), "fmr", "1"}))
            << out.toStdString();
        doc = window->openFile(dir.filePath("run.fmr"), false);
        ASSERT_NE(doc, nullptr);
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        ASSERT_NE(w, nullptr);
        view = w->view;
        ASSERT_NE(view, nullptr);
        rec.messages.clear();   // the project's missing slice images are reported on opening
        // Loading a region file changes the process-wide current folder, so the old one is
        // remembered here for TearDown.
        previousDir = QDir::currentPath();
    }
    void TearDown() override
    {
        // The folder is restored first, because the temporary folder is removed later with the
        // fixture and may still be the current one after a load.
        QDir::setCurrent(previousDir);
        resetInputFlags();
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetScriptState();
    }
    // The order of the document's list is kept, since tests pair window k with region k. Entries
    // that are null or of another window type fail the cast and are skipped.
    QList<TimeCoursePlotDlg*> windows() const
    {
        QList<TimeCoursePlotDlg*> out;
        for (const auto& w : doc->TimeCourseWindows)
            if (auto* p = qobject_cast<TimeCoursePlotDlg*>(w.data()))
                out << p;
        return out;
    }
    // Drags a rectangle with the left button between two picture pixels.
    void drag(QPoint fromPixel, QPoint toPixel)
    {
        const float s = view->currentScale();
        // Adding half a pixel before scaling aims at the middle of a picture pixel, away from its
        // borders. At a scale of 4, pixel (1, 0) becomes widget position (6, 2).
        const auto at = [s](QPoint p) { return QPoint(int((p.x() + 0.5f) * s), int((p.y() + 0.5f) * s)); };
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(fromPixel));
        // The move is built by hand so that it reports no newly changed button but the left one as
        // held, which is what a drag looks like. It is sent synchronously and is therefore handled
        // before the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(toPixel)), view->mapToGlobal(QPointF(at(toPixel))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(toPixel));
    }
    // A window as a drawn rectangle leaves it: one curve, its box and pixels.
    void openRegionWindow(const Region& r)
    {
        auto* plot = new TimeCoursePlotDlg(view);
        plot->document = doc;
        plot->sourceKind = kTimeCourseSourceSlices;
        TimeCourseRegionCurve c;
        // One value for each of the four volumes. They are placeholders: after loading, the curves
        // are compared with numpyMeans() and not with these numbers.
        c.values = {1, 2, 3, 4};
        c.voxelCount = int(r.xs.size());
        c.regionIndex = r.slice;
        c.x1 = r.box[0], c.x2 = r.box[1], c.y1 = r.box[2], c.y2 = r.box[3];
        // A fatal failure leaves this helper but not the calling test, so callers that need the
        // windows check their number themselves.
        ASSERT_TRUE(plot->addCurve(c));
        plot->roiPixelsX = r.xs;
        plot->roiPixelsY = r.ys;
        // Registration puts the plot into the document's list, which is where windows() finds it.
        // It comes last, when curve and pixels are complete.
        plot->registerWithDocument();
    }
    // Per region the mean of its pixels in every volume, from the slice files.
    std::vector<std::vector<double>> numpyMeans()
    {
        // After the folder, each region becomes one argument of the form slice/x:y,x:y. The second
        // region is passed as "3/2:1,3:1,4:1".
        QStringList args{dir.path()};
        for (const Region& r : kRegions) {
            QStringList px;
            for (size_t i = 0; i < r.xs.size(); ++i)
                px << QStringLiteral("%1:%2").arg(r.xs[i]).arg(r.ys[i]);
            args << QStringLiteral("%1/%2").arg(r.slice).arg(px.join(','));
        }
        // A slice file starts with two little-endian 16-bit numbers, rows and columns, followed by
        // 16-bit samples volume by volume. With 2 rows and 5 columns a volume takes 20 bytes, and
        // the -1 in reshape derives the number of volumes. Indexing with ys and xs together picks
        // one sample per pixel, and the mean over axis 1 leaves one number per volume, printed as
        // one line per region.
        return referenceLines(QStringLiteral(
                                  "import sys, numpy as np\n"
                                  "for a in sys.argv[2:]:\n"
                                  "    s, px = a.split('/')\n"
                                  "    raw = open(f'{sys.argv[1]}/run-{s}.stc', 'rb').read()\n"
                                  "    rows, cols = np.frombuffer(raw[:4], '<i2')\n"
                                  "    d = np.frombuffer(raw[4:], '<i2').reshape(-1, rows, cols).astype(np.float64)\n"
                                  "    xy = [tuple(map(int, p.split(':'))) for p in px.split(',')]\n"
                                  "    xs, ys = np.array([p[0] for p in xy]), np.array([p[1] for p in xy])\n"
                                  "    print(' '.join(repr(float(v)) for v in d[:, ys, xs].mean(axis=1)))\n"),
                              args);
    }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    QString previousDir;
    // Both doc and view are borrowed from the main window and must not be used after TearDown has
    // deleted it.
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = nullptr;
    // Collects the messages the program would show and supplies the answers to file dialogs
    // through fileAnswers.
    RecordingFeedback rec;
};

}  // namespace

// The round trip runs in a fixed order: save, close everything, load, compare with the region
// table and with numpy, then save again.
TEST_F(SliceViewRegionFilesTest, SavedRegionsLoadBackIntoTheSameCurves)
{
    for (const Region& r : kRegions)
        openRegionWindow(r);
    ASSERT_EQ(windows().size(), 2);
    const QString path = dir.filePath("regions.roi");
    view->saveFMRROIs(path);
    EXPECT_EQ(doc->roiFileName, path);
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("FileVersion:      3\n\nSavePixelsInROIs: 1\n\nSaveROIMaxPSC:    0\n\n"
                                "NrOfTCPlots:      2\n\nNrOfTCs:          1\nFromSlice:        1\nLeft:             1\n"));
    // Pixel lines keep counting from 0 in the file, although the box entries such as Left count
    // from 1.
    EXPECT_TRUE(text.contains("NrOfPixels:       3\n  2   1\n  3   1\n  4   1\n\n"));

    // Windows, file name and loaded slice are all reset, so that the values checked below can come
    // only from the load.
    doc->closeAllTimeCourseWindows(true);
    doc->roiFileName.clear();
    doc->loadedSTCSlice = 0;
    ASSERT_TRUE(view->loadFMRROIs(path)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc->roiFileName, path);
    const QList<TimeCoursePlotDlg*> loaded = windows();
    ASSERT_EQ(loaded.size(), 2);
    const auto means = numpyMeans();
    // The sizes are asserted before the loop because it indexes both lists without further checks.
    ASSERT_EQ(means.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const Region& r = kRegions[k];
        const TimeCoursePlotDlg* w = loaded[k];
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->sourceKind, kTimeCourseSourceSlices);
        EXPECT_EQ(w->nrOfCurves, 1);
        EXPECT_EQ(w->regionIndices[0], r.slice);
        EXPECT_EQ(std::make_tuple(w->regionX1[0], w->regionX2[0], w->regionY1[0], w->regionY2[0]),
                  std::make_tuple(r.box[0], r.box[1], r.box[2], r.box[3]));
        EXPECT_EQ(w->voxelCounts[0], int(r.xs.size()));
        EXPECT_EQ(w->roiPixelsX, r.xs);
        EXPECT_EQ(w->roiPixelsY, r.ys);
        EXPECT_EQ(w->regionNumberText, QString::number(r.slice));
        ASSERT_EQ(w->nrOfTimePoints, 4);
        // The curve holds single-precision values and numpy averages in double precision, hence a
        // tolerance instead of equality.
        for (int t = 0; t < 4; ++t)
            EXPECT_NEAR(w->getTCValue(0, t), means[k][t], 1e-4) << "region " << k << " volume " << t;
    }
    // Regions are loaded in file order, so the slice that remains loaded is that of the last one,
    // slice 3.
    EXPECT_EQ(doc->loadedSTCSlice, 3);
    // Loaded windows are added after open ones; saving them again gives the same file.
    view->saveFMRROIs(dir.filePath("again.roi"));
    QFile again(dir.filePath("again.roi"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), text);
}

TEST_F(SliceViewRegionFilesTest, TwoDrawnRectanglesLoadBackIntoTheSameCurves)
{
    // Tiles of 5 x 2 pixels, two columns: slice 1 upper left, slice 2 upper right.
    resetInputFlags();
    // The pixel where the drag ends is not part of the region: from 1 to 4 the columns are 1, 2
    // and 3.
    drag(QPoint(1, 0), QPoint(4, 1));   // columns 1 to 3 of row 0
    // The view takes the Control state from this global, as drag() sends its events without
    // modifiers. It has to be cleared after the second drag so that it does not affect later
    // input.
    g_CtrlKey = true;                   // Control: a second window
    drag(QPoint(9, 1), QPoint(6, 0));   // drawn backwards: columns 6 to 8 - 5
    g_CtrlKey = false;
    const QList<TimeCoursePlotDlg*> drawn = windows();
    ASSERT_EQ(drawn.size(), 2) << rec.lastMessageText().toStdString();
    const QString path = dir.filePath("drawn.roi");
    view->saveFMRROIs(path);
    // A copy of what a window shows, so that the comparison does not depend on the windows after
    // they have been closed.
    struct Curve {
        std::vector<float> values;
        int slice, x1, x2, y1, y2;
        std::vector<int> xs, ys;
    };
    // Each window has a single curve here, so its values are the first nrOfTimePoints entries of
    // timeCourses.
    const auto curves = [](const QList<TimeCoursePlotDlg*>& ws) {
        std::vector<Curve> out;
        for (const TimeCoursePlotDlg* w : ws)
            out.push_back({std::vector<float>(w->timeCourses.begin(), w->timeCourses.begin() + w->nrOfTimePoints),
                           w->regionIndices[0], w->regionX1[0], w->regionX2[0], w->regionY1[0], w->regionY2[0],
                           w->roiPixelsX, w->roiPixelsY});
        return out;
    };
    const std::vector<Curve> before = curves(drawn);
    EXPECT_EQ(before[0].slice, 1);
    EXPECT_EQ(before[1].slice, 2);
    EXPECT_EQ(before[0].xs, (std::vector<int>{1, 2, 3}));
    doc->closeAllTimeCourseWindows(true);
    ASSERT_TRUE(view->loadFMRROIs(path)) << rec.lastMessageText().toStdString();
    const std::vector<Curve> after = curves(windows());
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        // Exact equality is intended, unlike in the comparison with numpy: loading must compute
        // the same floats from the slices as drawing did.
        EXPECT_EQ(after[k].values, before[k].values) << k;
        EXPECT_EQ(std::make_tuple(after[k].slice, after[k].x1, after[k].x2, after[k].y1, after[k].y2),
                  std::make_tuple(before[k].slice, before[k].x1, before[k].x2, before[k].y1, before[k].y2))
            << k;
        EXPECT_EQ(after[k].xs, before[k].xs) << k;
        EXPECT_EQ(after[k].ys, before[k].ys) << k;
    }
}

TEST_F(SliceViewRegionFilesTest, RegionDialogSavesAndLoadsThroughTheView)
{
    for (const Region& r : kRegions)
        openRegionWindow(r);
    // A name set before the dialog opens shows whether the dialog starts with the document's
    // current file.
    doc->roiFileName = QStringLiteral("earlier.roi");
    QAction* command = window->findChild<QAction*>(QStringLiteral("regionOfInterestAnalysisAction"));
    ASSERT_NE(command, nullptr);
    const QString base = dir.filePath("fromdialog");
    QString shown;
    // The callback must be installed before the command is triggered, because trigger() does not
    // return while the modal dialog is open.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<RegionOfInterestFMRDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("RegionOfInterestFMRDlg"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Region-Of-Interest"));
        shown = dlg->ROIFileNameEd->text();
        rec.fileAnswers = {base};   // no suffix: ".roi" is added
        dlg->SaveROIFileBtn->click();
        EXPECT_EQ(dlg->ROIFileNameEd->text(), base + ".roi");
        // Without closing the windows, the two counted at the end could be the ones that were
        // saved rather than loaded ones.
        doc->closeAllTimeCourseWindows(true);
        rec.fileAnswers = {base + ".roi"};
        dlg->LoadROIFileBtn->click();
        // Closing ends the modal loop and lets trigger() return.
        dlg->CloseBtn->click();
    });
    command->trigger();
    // Guards against a pass without a dialog, in which case none of the checks in the callback
    // would have run.
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(shown, QStringLiteral("earlier.roi"));
    EXPECT_EQ(doc->roiFileName, base + ".roi");
    const QList<TimeCoursePlotDlg*> loaded = windows();
    ASSERT_EQ(loaded.size(), 2) << rec.lastMessageText().toStdString();
    EXPECT_EQ(loaded[1]->roiPixelsX, kRegions[1].xs);
    EXPECT_EQ(QDir::cleanPath(QDir::currentPath()), QDir::cleanPath(dir.path()));   // the loaded file's folder
}

// Every bad file is derived from one valid text by a single edit, so the expected reason can be
// tied to that edit.
TEST_F(SliceViewRegionFilesTest, MalformedFilesOpenNoWindow)
{
    RoiFileRecord good;
    for (const Region& r : kRegions) {
        RoiPlotEntry p;
        p.fromSlice = r.slice;
        p.pixelsX = r.xs;
        p.pixelsY = r.ys;
        good.plots.push_back(p);
    }
    const QByteArray text = roiFileText(good);
    // Each edit works on a copy, as replace() changes the array in place. Slices run from 1 to 3
    // and columns from 0 to 4, so slice 4 and x = 5 are the first values out of range. In the
    // slice case the first region is still valid, yet no window may open: the file is accepted as
    // a whole or not at all.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"slice past the project", QByteArray(text).replace("FromSlice:        3", "FromSlice:        4"),
         "slice 4 is outside the project's slices 1 to 3"},
        {"pixel past the slice width", QByteArray(text).replace("  4   1\n", "  5   1\n"), "pixel (5, 1) lies outside"},
        {"short file", text.left(text.size() - 10), "ends before"},
        {"two time courses", QByteArray(text).replace("NrOfTCs:          1", "NrOfTCs:          7"),
         "holds 7 time courses"},
    };
    // A known earlier name makes visible that a failed load leaves it alone.
    doc->roiFileName = QStringLiteral("before.roi");
    for (const Case& c : cases) {
        const QString path = dir.filePath("bad.roi");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // The bytes have to be on disk before the view opens the same path.
        f.close();
        // Clearing per case lets the count of exactly one message apply to this file alone.
        rec.messages.clear();
        EXPECT_FALSE(view->loadFMRROIs(path)) << c.what;
        EXPECT_TRUE(windows().isEmpty()) << c.what;
        ASSERT_EQ(rec.messages.size(), 1u) << c.what;
        EXPECT_TRUE(rec.messages.back().text.contains(QLatin1String(c.reason)))
            << c.what << ": " << rec.messages.back().text.toStdString();
        EXPECT_EQ(doc->roiFileName, QStringLiteral("before.roi")) << c.what;
    }
    rec.messages.clear();
    EXPECT_FALSE(view->loadFMRROIs(dir.filePath("missing.roi")));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("ERROR: Can not open .ROI file for loading previously defined regions-of-interest !"));
    EXPECT_TRUE(windows().isEmpty());
}

TEST_F(SliceViewRegionFilesTest, FailedSaveKeepsTheNameAndOtherDocumentsLoadNothing)
{
    openRegionWindow(kRegions[0]);
    doc->roiFileName = QStringLiteral("before.roi");
    // Opening a file for writing does not create missing folders, so this save fails on any
    // platform.
    view->saveFMRROIs(dir.filePath("no/such/folder/x.roi"));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages.back().text.startsWith(
        QStringLiteral("ERROR - Can not open .ROI file for saving regions-of-interest !")));
    EXPECT_EQ(doc->roiFileName, QStringLiteral("before.roi"));

    // An anatomical document reads no regions and says nothing.
    MDIWindow* other = window->newMDIWindow(true);
    other->doc->TypeExtension = QStringLiteral(".vmr");
    rec.messages.clear();
    // A valid file is written first, so the refusal below comes from the type of the document and
    // not from an unreadable file. The messages were cleared before this save, so the final check
    // covers both calls.
    view->saveFMRROIs(dir.filePath("ok.roi"));
    EXPECT_FALSE(other->view->loadFMRROIs(dir.filePath("ok.roi")));
    EXPECT_TRUE(rec.messages.empty());
}
