// The time-course plot window offscreen: windows of one document keep their
// colours by list position and renumber their regions, the drawing's bands
// and curve pixels, the options dialog's flags, the context menu by kind,
// Escape, study switching over VTC files, the region GLM guard, exports
// and the region report through the window, and one run from an FMR
// project with its protocol to an RTC that loads back as the reference.
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "document/document_hooks.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "glm/rtc_file.h"
#include "plots/plot2d_dlg.h"
#include "plots/render_area.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "plots/time_course_plot_math.h"
#include "plots/time_course_plot_options_dlg.h"
#include "protocols/prt_file.h"
#include "roi/roi_details_dlg.h"
#include "spatial/vtc_file.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs real plot windows against small documents built in memory or loaded from a temporary
// folder. A test opens a window through the fixture, which ties it to its document, then drives
// slots, buttons or sent events and reads back widgets, pixels, files or document fields. Hooks
// stand where other modules would be called, and the recorder supplies file names and collects
// messages, so no user is needed. Hooks are global and are reset around each test, and windows
// still open at the end are deleted by the fixture.
class TimeCourseWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetTimeCoursePlotHooks();
        // Cuts a window loose from its document through the generic QObject pointer. Objects of
        // other classes fail the cast and are left alone.
        g_DocumentHooks.clearDocumentOfWindow = [](QObject* o) {
            if (auto* p = qobject_cast<TimeCoursePlotDlg*>(o))
                p->document = nullptr;
        };
    }
    void TearDown() override
    {
        // Windows that a test has already closed are null in their QPointer, and deleting null
        // does nothing. The hooks are reset only afterwards, so they are still in place while the
        // windows are destroyed.
        for (QPointer<TimeCoursePlotDlg>& w : windows)
            delete w.data();
        resetTimeCoursePlotHooks();
        resetDocumentHooks();
    }

    // Creates a window, gives it its document, kind and first curve, and registers it last, so
    // that the document takes in a window that is already filled. The window has no parent, so the
    // list is what gets it deleted.
    TimeCoursePlotDlg* open(CerebrixZnDoc& doc, int kind, const TimeCourseRegionCurve& curve)
    {
        auto* w = new TimeCoursePlotDlg;
        w->document = &doc;
        w->sourceKind = kind;
        // ASSERT macros return without a value and can't be used in a function that returns a
        // pointer, so a failure here is reported and the test goes on.
        EXPECT_TRUE(w->addCurve(curve));
        w->registerWithDocument();
        windows.append(w);
        return w;
    }

    // A region index of -1 is used by tests whose curve belongs to no stored region.
    static TimeCourseRegionCurve curve(std::vector<float> values, int region, int voxels = 4)
    {
        TimeCourseRegionCurve c;
        c.values = std::move(values);
        c.regionIndex = region;
        c.voxelCount = voxels;
        c.sourceFile = "/data/run1.vtc";
        return c;
    }

    // Deletion asked for with deleteLater waits for an event loop, and the tests don't run one
    // between steps. Sending these events by hand makes a closed window really go away before the
    // next check.
    static void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QList<QPointer<TimeCoursePlotDlg>> windows;
    // It is not passed to any window, yet messages and file choices go through it: tests queue
    // names in fileAnswers and read what was reported in messages.
    RecordingFeedback rec;
};

std::array<int, 3> colour0(const TimeCoursePlotData& d) { return {d.curveRed[0], d.curveGreen[0], d.curveBlue[0]}; }

TEST_F(TimeCourseWindow, ClosingTheMiddleOfThreeWindowsShiftsColoursAndRenumbersRegions)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    // The third region has two voxels and the others one, so its size shows later whether the
    // right region was removed.
    doc.clusterVoxels = {{{1, 1, 1, 0}}, {{2, 2, 2, 0}}, {{3, 3, 3, 0}, {4, 4, 4, 0}}};
    doc.clusterSizes = {1, 1, 2};
    doc.clusterCount = 3;
    TimeCoursePlotDlg* a = open(doc, kTimeCourseSourceVTC, curve({1, 2, 3, 4}, 0));
    // Held by a QPointer because this window is destroyed during the test, and a plain pointer
    // would dangle.
    QPointer<TimeCoursePlotDlg> b = open(doc, kTimeCourseSourceVTC, curve({1, 2, 3, 4}, 1));
    TimeCoursePlotDlg* c = open(doc, kTimeCourseSourceVTC, curve({1, 2, 3, 4}, 2));
    EXPECT_EQ(colour0(*a), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(colour0(*b), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(colour0(*c), (std::array<int, 3>{255, 0, 0}));
    ASSERT_EQ(doc.NrOfTimeCourseWindows, 3);

    b->close();
    deleteClosed();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(doc.NrOfTimeCourseWindows, 2);
    EXPECT_EQ(doc.TimeCourseWindows.size(), 2);
    EXPECT_EQ(colour0(*c), (std::array<int, 3>{0, 0, 255}));   // the second position's scheme
    // Closing the window of region 1 removes that region, so the old region 2 moves down to index
    // 1 and its window must follow. If it kept index 2 it would point past the two regions left.
    EXPECT_EQ(c->regionIndices[0], 1);
    EXPECT_EQ(a->regionIndices[0], 0);
    ASSERT_EQ(doc.clusterVoxels.size(), 2u);
    // Two voxels at index 1 prove that the former third region moved there.
    EXPECT_EQ(doc.clusterVoxels[1].size(), 2u);
    EXPECT_EQ(doc.clusterCount, 2);
    EXPECT_EQ(doc.clusterIndex, 1);
}

TEST_F(TimeCourseWindow, DocumentClosingItsWindowsLetsThemGoFirst)
{
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = ".vmr";
    doc->clusterVoxels = {{{1, 1, 1, 0}}};
    doc->clusterCount = 1;
    QPointer<TimeCoursePlotDlg> w = open(*doc, kTimeCourseSourceVTC, curve({1, 2, 3, 4}, 0));
    // The window is gone on return, with no deferred deletion to flush. Unlike a window closed on
    // its own, it must not take its region out of the document.
    doc->closeAllTimeCourseWindows(true);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(doc->clusterVoxels.size(), 1u);   // a released window removes nothing
}

TEST_F(TimeCourseWindow, DrawsProtocolBandsAndTheCurve)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    doc.backgroundColor = {0, 0, 0};
    doc.timeCourseColor = {255, 255, 30};
    doc.timeCourseThick = 2;
    ProtocolCondition task;
    task.name = "Task";
    task.nrOfIntervals = 1;
    task.from = {11};
    task.to = {20};
    task.red = 200;
    doc.conditions = {task};
    doc.nrOfConditions = 1;
    // The values run from 1000 to 1010, both multiples of ten, so the rounded axis ends exactly at
    // the data. The plateau therefore lies on the top edge of the plot and the baseline on the
    // bottom edge.
    std::vector<float> values(100, 1000.0f);
    for (int t = 50; t < 60; ++t)
        values[t] = 1010.0f;
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceSlices, curve(values, 3));
    EXPECT_TRUE(w->ShowProtocolOp->isChecked());
    // Draws into the pixmap although the window is never shown, so pixels can be read straight
    // away.
    w->updateRenderArea(true);
    const QImage& img = w->renderArea->pixmap;
    ASSERT_EQ(img.size(), QSize(590, 220));
    // The same geometry function gives the expected positions, so the pixel checks follow the
    // layout and hold no fixed coordinates.
    const TimeCourseGeometry g = timeCourseGeometry(590, 220, 1, 100);
    const BandEdges band = protocolBandEdges(g, 11, 20, 1, 3000);
    // Halfway up, the flat parts of the curve are far away, so this height shows the bare band at
    // volumes 11 to 20 and the bare background at point 40.
    const int mid = (g.T + g.H - g.B) / 2;
    EXPECT_EQ(img.pixelColor((band.xa + band.xb) / 2, mid), QColor(200, 0, 0));
    EXPECT_EQ(img.pixelColor(g.xOf(40), mid), QColor(0, 0, 0));
    // Point 55 lies on the 1010 plateau and is drawn at the top margin; point 30 is at 1000 and is
    // drawn at the bottom one.
    EXPECT_EQ(img.pixelColor(g.xOf(55), g.T), QColor(255, 255, 30));
    EXPECT_EQ(img.pixelColor(g.xOf(30), g.H - g.B), QColor(255, 255, 30));
    EXPECT_EQ(w->m_MinValue->value(), 1000);
    EXPECT_EQ(w->m_MaxValue->value(), 1010);
    EXPECT_EQ(w->nrOfPlottedValues, 100);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ROI Signal Time Course  [<none>]"));
}

TEST_F(TimeCourseWindow, OptionsDialogButtonsSetOnlyTheirOwnFlag)
{
    struct Case {
        const char* button;
        bool define, details;
        int result;
    } cases[] = {{"DefineROIBtn", true, false, QDialog::Accepted},
                 {"ROIDetailsBtn", false, true, QDialog::Accepted},
                 {"CloseBtn", false, false, QDialog::Rejected}};
    for (const Case& c : cases) {
        TimeCoursePlotOptionsDlg dlg(nullptr, "TimeCoursePlotOptionsDlg", true);
        EXPECT_EQ(dlg.objectName(), QStringLiteral("TimeCoursePlotOptionsDlg"));
        // exec() blocks until the dialog ends, so the click is queued first and runs inside the
        // dialog's own event loop. Called after exec() it would never be reached.
        QTimer::singleShot(0, [&] { dlg.findChild<QPushButton*>(c.button)->click(); });
        EXPECT_EQ(dlg.exec(), c.result) << c.button;
        // Two buttons end the dialog with Accepted, so the result alone can't tell them apart and
        // the caller has to look at the flags. Closing leaves both false.
        EXPECT_EQ(dlg.defineROIRequested, c.define) << c.button;
        EXPECT_EQ(dlg.showROIDetailsRequested, c.details) << c.button;
    }
}

TEST_F(TimeCourseWindow, ContextMenuOffersRegionsByKindAndEscapeKeepsTheWindow)
{
    struct Case {
        const char* extension;
        int kind;
        const char* entry;   // nullptr: neither entry
    } cases[] = {{".vmr", kTimeCourseSourceVTC, "Define VOI..."},
                 {".fmr", kTimeCourseSourceSlices, nullptr},
                 {".vmr", kTimeCourseSourceMTC, "Define POI..."}};
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        doc.TypeExtension = c.extension;
        TimeCoursePlotDlg* w = open(doc, c.kind, curve({1, 2, 3, 4, 5}, -1));
        w->show();
        // The menu holds up the call while it is open. This timer fires inside the menu's loop and
        // closes it; without it the test would hang.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        // The event goes to the window and not to the render area, so the centre is converted to
        // window coordinates.
        const QPoint pos = w->renderArea->mapTo(w, w->renderArea->rect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &event);
        // The menu object must outlive its dismissal, since its actions are read after the popup
        // has closed.
        ASSERT_NE(w->currentContextMenu(), nullptr) << c.extension;
        EXPECT_TRUE(w->contextMenuDismissed);
        QStringList texts;
        for (QAction* a : w->currentContextMenu()->actions())
            if (!a->isSeparator())
                texts << a->text();
        // Checking both entries for every kind also catches a region entry that turns up in the
        // wrong window. With a null entry both sides must be false.
        EXPECT_EQ(texts.contains("Define VOI..."), c.entry && QString(c.entry) == "Define VOI...");
        EXPECT_EQ(texts.contains("Define POI..."), c.entry && QString(c.entry) == "Define POI...");
        EXPECT_TRUE(texts.contains("Save snapshot of plot..."));
        // A plain QDialog is hidden by Escape; this window has to stay open.
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->hide();
        // The document ends with this pass of the loop, but the window lives until TearDown, so
        // the link is cut here.
        w->document = nullptr;
    }
}

TEST_F(TimeCourseWindow, RegionGlmLeavesTheDesignAsItWas)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    // Three predictors and six matrix values make two rows. Count, matrix and names describe one
    // design and have to be put back together.
    doc.NrOfPredictors = 3;
    doc.GLMDesignMatrix = {1, 2, 3, 4, 5, 6};
    doc.PredictorNames = {"A", "B", "C"};
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceVTC, curve({1, 2, 3, 4}, -1));
    // The button's state was settled when the window opened, before the hook below was set, so the
    // test calls the slot directly.
    EXPECT_FALSE(w->ROIGLMBtn->isEnabled());   // no region GLM installed
    bool ran = false;
    // Stands in for the region GLM and overwrites the document's design the way a run for a single
    // region would.
    g_TimeCoursePlotHooks.runROIGLMDlg = [&](TimeCoursePlotDlg* plot) {
        ran = true;
        plot->document->NrOfPredictors = 1;
        plot->document->GLMDesignMatrix = {9};
        plot->document->PredictorNames = {"Region"};
    };
    w->slotInvokeROIGLMDlg();
    EXPECT_TRUE(ran);
    EXPECT_EQ(doc.NrOfPredictors, 3);
    EXPECT_EQ(doc.GLMDesignMatrix, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(doc.PredictorNames, (QStringList{"A", "B", "C"}));
    // The saved copy is given up after the restore, so it can't be put back a second time over a
    // later design.
    EXPECT_FALSE(w->hasSavedGLMDesign);
}

// Two studies of a multi-study design, each a VTC file of 2 x 2 x 1 voxels
// at resolution 3 from (30, 60, 90) with 5 volumes; study s holds
// 100 * s + 10 * voxel + t.
TEST_F(TimeCourseWindow, SwitchingStudyReextractsEveryCurveFromTheNewVtc)
{
    QTemporaryDir dir;
    QStringList files;
    for (int s = 1; s <= 2; ++s) {
        VtcFileRecord r;
        r.NrOfVolumes = 5;
        r.Resolution = 3;
        r.YStart = 30;   // document x
        r.YEnd = 36;
        r.ZStart = 60;
        r.ZEnd = 66;
        r.XStart = 90;
        r.XEnd = 93;
        r.Data.resize(static_cast<size_t>(r.nrOfSamples()));
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int t = 0; t < 5; ++t)
                    r.Data[static_cast<size_t>(r.indexOf(t, y, z, 0))] =
                        static_cast<std::uint16_t>(100 * s + 10 * (z * 2 + y) + t);
        files << dir.filePath(QString("study%1.vtc").arg(s));
        QString why;
        ASSERT_TRUE(writeVtcFile(files.last(), r, why)) << why.toStdString();
    }
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 128;
    ASSERT_TRUE(doc.switchToVTC(files[0], false, 0)) << rec.lastMessageText().toStdString();
    doc.NrOfPredictors = 0;
    doc.NrOfStudies = 2;
    doc.StudyNames = files;
    // Region 0: voxels (0,0) and (1,0); region 1: voxel (1,1) twice.
    doc.clusterVoxels = {{{30, 60, 90, 0}, {33, 60, 90, 0}}, {{33, 63, 90, 0}, {34, 64, 91, 0}}};
    doc.clusterCount = 2;
    // The curves start as zeros, so the values checked below can come only from the files.
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceVTC, curve({0, 0, 0, 0, 0}, 0));
    ASSERT_TRUE(w->addCurve(curve({0, 0, 0, 0, 0}, 1)));
    w->dataFileName = files[0];
    EXPECT_TRUE(w->SpinGLMVTCs->isEnabled());
    EXPECT_EQ(w->m_GLMVTCsCbBx->count(), 2);
    // The spin box counts studies from 1, so 2 selects files[1]. Changing the value is enough to
    // load the file and extract both curves again.
    w->SpinGLMVTCs->setValue(2);
    EXPECT_EQ(w->dataFileName, files[1]);
    for (int t = 0; t < 5; ++t) {
        // Voxels 0 and 1 hold 200 + t and 210 + t, with mean 205 + t.
        EXPECT_FLOAT_EQ(w->getTCValue(0, t), 200 + 5 + t) << t;   // voxels 0 and 1
        EXPECT_FLOAT_EQ(w->getTCValue(1, t), 200 + 30 + t) << t;  // voxel 3
    }
    // Stepping beyond the last study wraps to the first.
    w->SpinGLMVTCs->setValue(3);
    EXPECT_EQ(w->SpinGLMVTCs->value(), 1);
    EXPECT_EQ(w->dataFileName, files[0]);
    EXPECT_FLOAT_EQ(w->getTCValue(0, 0), 105);
}

TEST_F(TimeCourseWindow, ExportsReportFailuresAndWriteImagesPilCanRead)
{
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceSlices, curve({1, 5, 2, 8, 3, 9}, 2));
    w->updateRenderArea(true);
    // The name is given without an ending; the window adds .png here, as it adds .rtc and .txt for
    // the exports below.
    const QString png = dir.filePath("shot");
    ASSERT_TRUE(w->savePlotSnapshot(png));
    // Reading the size with PIL shows that the file is a valid image to a program other than Qt.
    const std::vector<double> size = referenceNumbers(
        "import sys\nfrom PIL import Image\nprint(*Image.open(sys.argv[1]).size)\n", {png + ".png"});
    EXPECT_EQ(size, (std::vector<double>{590, 220}));
    // A folder that does not exist stands for a target that cannot be written.
    rec.messages.clear();
    EXPECT_FALSE(w->saveTCsAsRTCFile(dir.filePath("missing/out")));
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("ERROR: Can not open RTC file \"%1\" for writing.").arg(dir.filePath("missing/out.rtc")));
    EXPECT_FALSE(w->savePlotSnapshot(dir.filePath("missing/shot")));
    EXPECT_TRUE(rec.messages.back().text.startsWith("ERROR: Could not save the plot snapshot"));
    ASSERT_TRUE(w->saveTCsAsTXTFile(dir.filePath("values")));
    QFile txt(dir.filePath("values.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // The text export has one value per line, with no header and a line break after the last
    // value.
    EXPECT_EQ(txt.readAll(), QByteArray("1\n5\n2\n8\n3\n9\n"));
}

TEST_F(TimeCourseWindow, RegionDetailsOpenFromTheWindowAndSave)
{
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    // Two voxels match the rectangle set below: columns 3 to 4 in the single row 7.
    TimeCourseRegionCurve c = curve({1, 2, 3, 4}, 2, 2);
    c.x1 = 3;
    c.x2 = 4;
    c.y1 = 7;
    c.y2 = 7;
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceSlices, c);
    w->slotShowROIDetails();
    ASSERT_FALSE(w->lastROIDetailsDlg.isNull());
    EXPECT_EQ(w->lastROIDetailsDlg->objectName(), QStringLiteral("ROIDetailsDlg"));
    // The window is the report's parent, so Qt deletes the report along with it.
    EXPECT_EQ(w->lastROIDetailsDlg->parent(), w);
    const QString text = w->lastROIDetailsDlg->ROIDetailsTxEd->toPlainText();
    EXPECT_TRUE(text.contains("NoStatisticAvailable"));
    // The curve's bounds are one-based and the report's are zero-based: columns 3 and 4 in row 7
    // are listed as 2 and 3 in row 6.
    EXPECT_TRUE(text.contains("  2   6    2      1     0.000000  0.0000e+00\n  3   6    2"));
    ASSERT_TRUE(w->lastROIDetailsDlg->saveText(dir.filePath("report")));
    QFile f(dir.filePath("report.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), text);
    // Mesh windows open no report.
    w->sourceKind = kTimeCourseSourceMTC;
    // Deleting the first report clears the QPointer, so a null after the second call shows that no
    // new report was made.
    delete w->lastROIDetailsDlg.data();
    w->slotShowROIDetails();
    EXPECT_TRUE(w->lastROIDetailsDlg.isNull());
}

TEST_F(TimeCourseWindow, VersionOneAverageAndARefusedDefinition)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceVTC, curve({10, 20, 30, 40, 50, 60}, -1));
    bool accept = false;
    // The hook captures accept by reference, so one function first refuses the file and later
    // fills in a definition: one curve of three points around two events.
    g_TimeCoursePlotHooks.readEventRelatedAveragingFile = [&](CerebrixZnDoc*, const QString&, TimeCoursePlotDlg* p) {
        if (!accept)
            return false;
        p->avgFileVersion = 1;
        p->avgNrOfCurves = 1;
        p->avgNrOfTimePoints[0] = 3;
        p->avgNrOfConditionEvents[0] = 2;
        p->avgEventPoints[0] = {1, 5};
        return true;
    };
    rec.fileAnswers = {"/data/refused.avg"};
    w->slotSetEAVGFile();
    // A refused file must leave no trace: the box is unchecked, the name is empty and no average
    // window opens.
    EXPECT_FALSE(w->m_EventRelatedAVG->isChecked());
    EXPECT_TRUE(w->m_EventRelatedAVGFile->text().isEmpty());
    EXPECT_TRUE(w->avgPlot.isNull());
    accept = true;
    rec.fileAnswers = {"/data/faces.avg"};
    w->slotSetEAVGFile();
    ASSERT_FALSE(w->avgPlot.isNull());
    EXPECT_EQ(w->m_EventRelatedAVGFile->text(), QStringLiteral("faces.avg"));
    EXPECT_EQ(doc.avgFileName, QStringLiteral("/data/faces.avg"));
    // Points 0..2 around events 1 and 5: (10+50)/2, (20+60)/2, then only the first event.
    ASSERT_EQ(w->avgPlot->curveValues.size(), 1u);
    EXPECT_EQ(w->avgPlot->curveValues[0], (std::vector<float>{30, 40, 30}));
    EXPECT_EQ(w->avgPlot->xAxisLabel, QStringLiteral("Time (scans)"));
    // Closing the average's window unchecks the averaging.
    w->avgPlot->close();
    // Closing only schedules the deletion, so it is carried out here before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->avgPlot.isNull());
    EXPECT_FALSE(w->m_EventRelatedAVG->isChecked());
}

TEST_F(TimeCourseWindow, CanvasClicksToggleTheOptionsAndConditionsFollowTheMouse)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    TimeCoursePlotDlg* w = open(doc, kTimeCourseSourceSlices, curve(std::vector<float>(100, 5.0f), 1));
    w->show();
    EXPECT_FALSE(w->ScalingGrpBx->isVisible());
    EXPECT_EQ(w->renderArea->size(), QSize(590, 220));
    // The window handles the click itself, so a point on the canvas is converted to window
    // coordinates.
    const QPoint onCanvas = w->renderArea->mapTo(w, QPoint(100, 100));
    QTest::mouseClick(w, Qt::LeftButton, {}, onCanvas);
    EXPECT_TRUE(w->ScalingGrpBx->isVisible());
    EXPECT_TRUE(w->ButtonsGrpBx->isVisible());
    EXPECT_TRUE(w->DisplayReferenceGrpBx->isVisible());
    EXPECT_FALSE(w->UseSSMGrpBx->isVisible());
    // The second click at the same place hides the options again, which shows that the click
    // toggles and does not just open them.
    QTest::mouseClick(w, Qt::LeftButton, {}, onCanvas);
    EXPECT_FALSE(w->ScalingGrpBx->isVisible());

    rec.messages.clear();
    // With no conditions the list stays hidden and the user gets a message, not an empty list.
    w->slotToggleConditions();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("INFO: No protocol available!"));
    EXPECT_FALSE(w->ConditionLsWdg->isVisible());

    ProtocolCondition rest, task;
    rest.name = "Rest";
    rest.from = {1};
    rest.to = {9};
    task.name = "Task";
    task.from = {10};
    task.to = {20};
    doc.conditions = {rest, task};
    doc.nrOfConditions = 2;
    // The conditions were added after the window had registered, so it is told to take over the
    // protocol before the list is opened again.
    w->setProtocol();
    w->showProtocol();
    w->slotToggleConditions();
    ASSERT_TRUE(w->ConditionLsWdg->isVisible());
    EXPECT_EQ(w->ConditionLsWdg->count(), 2);
    const TimeCourseGeometry g = timeCourseGeometry(w->renderArea->width(), w->renderArea->height(), 1, 100);
    // Point 12 with first volume 1 is volume 13, which lies in 10..20 and selects row 1. A move
    // event reports no button of its own and lists the left one as held, because without mouse
    // tracking Qt sends moves only during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(w->renderArea->mapTo(w, QPoint(g.xOf(12), 50))),
                     QPointF(w->mapToGlobal(w->renderArea->mapTo(w, QPoint(g.xOf(12), 50)))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    EXPECT_EQ(w->ConditionLsWdg->currentRow(), 1);
}

// From an FMR project on disk with its protocol: a rectangle's mean time
// course fills a window that shows the protocol, saves its curve as an RTC,
// and takes that file back as its reference (correlation 1).
TEST_F(TimeCourseWindow, FmrProjectWithProtocolToSavedReference)
{
    QTemporaryDir dir;
    QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path(), "fmr", "3"})) << out.toStdString();
    PrtProtocol prt;
    ProtocolCondition task;
    task.name = "Task";
    task.nrOfIntervals = 1;
    task.from = {2};
    task.to = {3};
    task.green = 180;
    prt.conditions = {task};
    prt.backgroundColor = {0, 0, 0};
    QString why;
    ASSERT_TRUE(writePrtFile(dir.filePath("run.prt"), prt, why));

    CerebrixZnDoc doc;
    doc.FileName = dir.filePath("run.fmr");
    doc.DocumentName = "run.fmr";
    doc.ProjectFolder = dir.path() + "/";
    doc.TypeExtension = ".fmr";
    ASSERT_TRUE(doc.load(doc.FileName));
    doc.protocolFileName = dir.filePath("run.prt");
    ASSERT_TRUE(mayReplaceDocumentProtocol(&doc).loadStimulationProtocol(false));
    ASSERT_EQ(doc.nrOfConditions, 1);
    // Slice 2, columns 1..2 of row 0: mean of 100 v + 20 + c for c = 1, 2.
    ASSERT_TRUE(doc.loadTimeCourseSTC(2));
    const int n = doc.NrOfVolumes;
    ASSERT_EQ(n, 4);
    TimeCourseRegionCurve c;
    // The slice is stored volume by volume with ten pixels each, so v * 10 + 1 and v * 10 + 2 are
    // columns 1 and 2 of row 0. For v = 3 the mean is 300 + 20 + 1.5 = 321.5.
    for (int v = 0; v < n; ++v)
        c.values.push_back((doc.sliceTimeCourse[size_t(v * 10 + 1)] + doc.sliceTimeCourse[size_t(v * 10 + 2)]) / 2.0f);
    EXPECT_FLOAT_EQ(c.values[3], 321.5f);
    c.voxelCount = 2;
    c.regionIndex = 2;
    // The bounds are one-based, so columns 1 and 2 become 2 and 3, and row 0 becomes 1.
    c.x1 = 2;
    c.x2 = 3;
    c.y1 = 1;
    c.y2 = 1;
    c.sourceFile = doc.FileName;
    auto* w = new TimeCoursePlotDlg;
    // Listed for cleanup at once, because a failing ASSERT leaves the test early and the window
    // would otherwise stay alive.
    windows.append(w);
    w->document = &doc;
    w->dataFileName = doc.FileName;
    ASSERT_TRUE(w->addCurve(c));
    w->registerWithDocument();
    EXPECT_TRUE(w->ShowProtocolOp->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ROI Signal Time Course  [run.fmr]"));
    w->show();
    w->updateRenderArea(true);
    const TimeCourseGeometry g = timeCourseGeometry(w->renderArea->width(), w->renderArea->height(), 1, n);
    const BandEdges band = protocolBandEdges(g, 2, 3, 1, 3000);
    // The curve reaches its maximum only at the last volume, so three pixels below the top margin
    // the middle of the band shows its plain colour.
    EXPECT_EQ(w->renderArea->pixmap.pixelColor((band.xa + band.xb) / 2, g.T + 3), QColor(0, 180, 0));

    const QString rtc = dir.filePath("region.rtc");
    ASSERT_TRUE(w->saveTCsAsRTCFile(rtc));
    std::vector<float> back;
    ASSERT_TRUE(readRTCFirstTimeCourse(rtc, n, back, why)) << why.toStdString();
    // Exact equality works because every value ends in .5, which text and float both hold without
    // loss.
    EXPECT_EQ(back, c.values);
    rec.fileAnswers.push_back(rtc);
    w->slotSetRefTCFile();
    EXPECT_TRUE(w->m_ShowRefTC->isChecked());
    EXPECT_EQ(doc.referenceRTCFileName, rtc);
    EXPECT_EQ(w->referenceTimeCourse, c.values);
    // All reference values are positive, so no point is left out, and a curve correlated with
    // itself gives 1.
    EXPECT_NEAR(w->correlationR, 1.0f, 1e-5);
}

}  // namespace
