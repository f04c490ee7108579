// The design and reference editors offscreen, driven by object name: the
// buttons, the condition list, clicks placed by the layout functions, the
// options hook, design files in a temporary folder and OK.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/design_files.h"
#include "glm/dialogs/correlation_test_dlg.h"
#include "glm/dialogs/glm_single_study_dlg.h"
#include "plots/plot2d_dlg.h"
#include "plots/render_area.h"
#include "views/slice/cerebrix_zn_view.h"
#include "tests/support/functional_project.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Intervals are pairs of 1-based time points, both ends included: from {11, 31} with to {20, 40}
// means 11-20 and 31-40. Both vectors need the same length, because the interval count is taken
// from the first alone.
ProtocolCondition cond(const char* name, std::vector<int> from, std::vector<int> to, int red)
{
    ProtocolCondition c;
    c.name = name;
    // The size has to be read before the move on the next line, which leaves the vector without
    // its elements.
    c.nrOfIntervals = int(from.size());
    c.from = std::move(from);
    c.to = std::move(to);
    c.red = red;
    return c;
}

// Gives a document two conditions that alternate in blocks of ten: Rest on 1-10 and 21-30, Faces
// on 11-20 and 31-40. The blocks don't depend on the number of volumes, so 40 volumes are covered
// exactly, a run of 1,000 is mostly without protocol, and one of 30 ends before the second Faces
// block.
void makeFMR(CerebrixZnDoc& doc, int volumes, float tr)
{
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.FileName = QStringLiteral("/data/run1.fmr");
    doc.NrOfVolumes = volumes;
    doc.TR = tr;
    doc.resolutionOfTime = 1;
    doc.conditions = {cond("Rest", {1, 21}, {10, 30}, 90), cond("Faces", {11, 31}, {20, 40}, 200)};
    doc.nrOfConditions = 2;
}

// Finds a widget by object name and type. The check for null doesn't end the test and callers use
// the result at once, so the name must exist with a type that T matches. Without an explicit T it
// finds buttons and check boxes alike.
template <class T = QAbstractButton>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Canvas x of the middle of time point t (0-based).
int xOf(const EditorPlotLayout& l, int t)
{
    // The 0.5 rounds the scaled offset to the nearest pixel. With x0 = 50 and xs = 17.5, point 3
    // lies at 52.5, which becomes 53 and gives x = 103.
    return l.x0 + int(t * l.xs + 0.5f);
}

}  // namespace

TEST(DesignEditorsGui, SingleStudyEditorButtonsClicksOptionsFilesAndOK)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    // Each click on Options takes the next code, so the order here must follow the order of the
    // clicks below.
    std::vector<int> hookCodes = {0, 6, 1};
    int hookCalls = 0;
    // The hook is static and outlives the dialog, while this lambda refers to local variables. It
    // therefore has to be cleared before the test function returns.
    GLMSingleStudyDlg::setOptionsHook([&](QWidget*, DesignOptionsValues& v) {
        EXPECT_EQ(v.twoGammaFields[0], 5.0f);
        v.firstConfoundSpin = 1;
        v.dctCount = 2;
        return hookCodes[size_t(hookCalls++)];
    });
    CerebrixZnDoc doc;
    makeFMR(doc, 40, 2000.0f);
    GLMSingleStudyDlg dlg;
    dlg.initVars(&doc, 1);
    dlg.resize(757, 330);
    dlg.show();
    // The layout must have settled at the fixed size before plotLayout() is read, since the clicks
    // below are placed in its pixels.
    QApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), " Single Study General Linear Model - [run1.fmr]");
    EXPECT_EQ(doc.designFileName, "<untitled>");
    EXPECT_TRUE(child<QListWidget>(dlg, "m_ConditionList")->isVisible());
    EXPECT_EQ(child<QListWidget>(dlg, "m_ConditionList")->count(), 2);
    EXPECT_EQ(child(dlg, "ProtocolBtn")->text(), "Hide conds");
    EXPECT_TRUE(child(dlg, "OptionsBtn")->isEnabled());

    child(dlg, "AddPredBtn")->click();
    EXPECT_EQ(child<QLabel>(dlg, "NrOfPredictorsLbl")->text(), "/ 2");
    child(dlg, "DelPredBtn")->click();
    EXPECT_EQ(dlg.model.nrOfPredictors, 1);

    // A right click on a Faces block fills and names the predictor; without
    // the protocol a left click with Shift sets one segment to -1.
    const EditorPlotLayout l = dlg.plotLayout();
    // Point 14 counted from 0 is time point 15, inside the Faces block 11-20. The indices checked
    // below, 12 and 30, lie in different Faces blocks, so one click has to fill both.
    QTest::mouseClick(dlg.renderArea, Qt::RightButton, {}, QPoint(xOf(l, 14), l.T + 5));
    EXPECT_EQ(dlg.model.names[0], "Faces");
    EXPECT_EQ(child<QLineEdit>(dlg, "m_PredictorName")->text(), "Faces");
    EXPECT_EQ(dlg.model.value(0, 12), 1.0f);
    EXPECT_EQ(dlg.model.value(0, 30), 1.0f);
    child(dlg, "m_UseProtocol")->click();
    // Segments of 10 with offset 0 make the first one cover indices 0-9. The click at index 2
    // falls there, so 0 and 9 change, while 10 keeps the 1 from the Faces fill.
    child<QSpinBox>(dlg, "m_SegmentSize")->setValue(10);
    child<QSpinBox>(dlg, "m_SegmentOffset")->setValue(0);
    QTest::mouseClick(dlg.renderArea, Qt::LeftButton, Qt::ShiftModifier, QPoint(xOf(l, 2), l.T + 5));
    EXPECT_EQ(dlg.model.value(0, 0), -1.0f);
    EXPECT_EQ(dlg.model.value(0, 9), -1.0f);
    EXPECT_EQ(dlg.model.value(0, 10), 1.0f);   // the next segment keeps its value

    child(dlg, "AutoDefinePredsBtn")->click();   // the stored default leaves out the first condition
    EXPECT_EQ(dlg.model.names, QStringList({"Faces"}));
    EXPECT_NE(dlg.model.value(0, 16), 0.0f);   // convolved

    // The hook writes both the confound index and the DCT count before it returns 0. The index is
    // taken over, from 1 in the spin box to 0 in the model, but no DCT predictors appear.
    child(dlg, "OptionsBtn")->click();   // Cancel: the confound index only
    EXPECT_EQ(dlg.model.firstConfoundPredictor, 0);
    EXPECT_EQ(dlg.model.nrOfPredictors, 1);
    child(dlg, "OptionsBtn")->click();   // 6: a DCT set
    EXPECT_EQ(dlg.model.names, QStringList({"Faces", "DCT 1", "DCT 2"}));
    EXPECT_EQ(child<QLabel>(dlg, "NrOfPredictorsLbl")->text(), "/ 3");

    // Save, then load: the constant stays out.
    rec.fileAnswers.push_back(dir.filePath("design"));
    child(dlg, "SaveDMBtn")->click();
    SdmRecord sdm;
    QString why;
    ASSERT_TRUE(readSdmFile(dir.filePath("design.sdm"), sdm, why)) << why.toStdString();
    // Faces, DCT 1 and DCT 2 plus the constant, which is written to the file although the model
    // doesn't hold it.
    EXPECT_EQ(sdm.nrOfPredictors, 4);
    EXPECT_EQ(sdm.names.last(), "Constant");
    rec.fileAnswers.push_back(dir.filePath("design.sdm"));
    child(dlg, "AddDMBtn")->click();
    // Adding appends the three predictors without the constant to the three already there, and the
    // last one becomes current. Loading the same file below replaces them instead, which brings
    // the count back to 3.
    EXPECT_EQ(dlg.model.nrOfPredictors, 6);
    EXPECT_EQ(child<QSpinBox>(dlg, "m_CurrentPredictor")->value(), 6);
    rec.fileAnswers.push_back(dir.filePath("design.sdm"));
    child(dlg, "LoadDMBtn")->click();
    EXPECT_EQ(dlg.model.nrOfPredictors, 3);

    // Deleting everything leaves one predictor with a default name, so the model isn't left
    // without any.
    child(dlg, "DeleteAllPredsBtn")->click();
    EXPECT_EQ(dlg.model.names, QStringList({"P 1"}));
    child(dlg, "ProtocolBtn")->click();
    EXPECT_FALSE(child<QListWidget>(dlg, "m_ConditionList")->isVisible());
    EXPECT_EQ(child(dlg, "ProtocolBtn")->text(), "Show conds");

    // A full redraw of many predictors at 1,000 time points completes (its
    // speed is measured in bench/design_editor_gui_bench).
    CerebrixZnDoc big;
    makeFMR(big, 1000, 2000.0f);
    GLMSingleStudyDlg large;
    large.initVars(&big, 1);
    // The editor starts with one predictor, so 19 clicks make 20.
    for (int p = 1; p < 20; ++p)
        child(large, "AddPredBtn")->click();
    // The address difference is the index in the flat array. With 20 predictors of 1,000 points
    // the values rise from 0 to just below 1, so each curve differs from the others.
    for (float& v : large.model.values)
        v = float(&v - large.model.values.data()) / 20000.0f;
    child(large, "m_ShowAllPredictors")->click();
    large.resize(1200, 500);
    large.show();
    QApplication::processEvents();
    // Setting the flag asks for a full redraw. repaint() paints before it returns, unlike
    // update(), so the flag can be checked straight away.
    large.redrawPending = true;
    large.repaint();
    EXPECT_FALSE(large.redrawPending);

    // OK closes with Accepted; the hand-over gives the document the design.
    dlg.hide();   // exec shows it again, modal
    // This has to be set up before exec(), which blocks until the dialog closes.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        w->findChild<QPushButton*>("GoBtn")->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ran());
    dlg.copyDesignMatrixToDoc();
    // P 1, left after deleting all predictors, plus the constant, which is added on the way to the
    // document.
    EXPECT_EQ(doc.designNrOfPredictors, 2);
    EXPECT_EQ(doc.designPredictorNames.last(), "Constant");
    GLMSingleStudyDlg::setOptionsHook({});
}

TEST(DesignEditorsGui, OptionsDisabledWithoutHook)
{
    // The hooks are static, so both are cleared before the editors are built; a hook left from
    // elsewhere would enable the buttons.
    GLMSingleStudyDlg::setOptionsHook({});
    CorrelationTestDlg::setOptionsHook({});
    GLMSingleStudyDlg dlg;
    CorrelationTestDlg ref;
    EXPECT_FALSE(child(dlg, "OptionsBtn")->isEnabled());
    EXPECT_FALSE(child(ref, "OptionsBtn")->isEnabled());
}

TEST(DesignEditorsGui, ReferenceEditorClicksFilesOptionsAndOK)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CorrelationTestDlg::setOptionsHook([](QWidget*, ReferenceOptionsValues& v) {
        EXPECT_EQ(v.twoGammaFields[1], 15.0f);
        v.hrf = EditorHRF::Shift;
        v.hemoDelay = 2;
        return true;
    });
    CerebrixZnDoc doc;
    makeFMR(doc, 40, 2000.0f);
    CorrelationTestDlg dlg;
    dlg.initVars(&doc);
    dlg.resize(669, 300);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), " Linear Correlation");
    // A reference without any fill holds -1 at every point, so a point set to 0 can be told from
    // an untouched one.
    EXPECT_EQ(dlg.model.values, std::vector<float>(40, -1.0f));
    EXPECT_EQ(child<QSpinBox>(dlg, "m_NrOfLags")->value(), 1);

    const EditorPlotLayout l = dlg.plotLayout();
    QTest::mouseClick(dlg.renderArea, Qt::RightButton, {}, QPoint(xOf(l, 14), l.T + 5));
    // The plain right click and the one with Shift together bring the Faces points to 1.1. That
    // isn't exact in a float, hence the comparison with a tolerance.
    QTest::mouseClick(dlg.renderArea, Qt::RightButton, Qt::ShiftModifier, QPoint(xOf(l, 14), l.T + 5));
    EXPECT_NEAR(dlg.model.values[10], 1.1f, 1e-6);
    // Index 4 lies in the Rest block 1-10, so a plain left click sets that condition to 0,
    // including index 0.
    QTest::mouseClick(dlg.renderArea, Qt::LeftButton, {}, QPoint(xOf(l, 4), l.T + 5));
    EXPECT_EQ(dlg.model.values[0], 0.0f);

    child(dlg, "OptionsBtn")->click();
    child(dlg, "HRFBtn")->click();   // the shift model by 2
    // A shift by 2 moves the 0 from index 0 to 2 and the 1.1 from 10 to 12; the points freed at
    // the start get -1.
    EXPECT_EQ(dlg.model.values[0], -1.0f);
    EXPECT_EQ(dlg.model.values[2], 0.0f);
    EXPECT_NEAR(dlg.model.values[12], 1.1f, 1e-6);

    rec.fileAnswers.push_back(dir.filePath("ref"));
    child(dlg, "SaveRTCBtn")->click();
    EXPECT_EQ(doc.rtcFileName, dir.filePath("ref.rtc"));
    // Clearing first makes sure that the 1.1 checked after loading comes from the file.
    child(dlg, "ClearBtn")->click();
    EXPECT_EQ(dlg.model.values, std::vector<float>(40, -1.0f));
    rec.fileAnswers.push_back(dir.filePath("ref.rtc"));
    child(dlg, "LoadRTCBtn")->click();
    EXPECT_NEAR(dlg.model.values[12], 1.1f, 1e-6);

    // An RTC of another run length is refused; the reference stays.
    CerebrixZnDoc other;
    makeFMR(other, 30, 2000.0f);
    CorrelationTestDlg shorter;
    shorter.initVars(&other);
    // Earlier messages are dropped, so the count below covers this load alone: 40 points in the
    // file against 30 in the run.
    rec.clear();
    rec.fileAnswers.push_back(dir.filePath("ref.rtc"));
    child(shorter, "LoadRTCBtn")->click();
    EXPECT_EQ(shorter.model.nrOfTimePoints, 30);
    EXPECT_EQ(rec.messages.size(), 1u);

    child(dlg, "m_CrossCorrelation")->click();
    child<QSpinBox>(dlg, "m_NrOfLags")->setValue(4);
    dlg.hide();   // exec shows it again, modal
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        w->findChild<QPushButton*>("GoBtn")->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(dlg.crossCorrelation());
    EXPECT_EQ(dlg.nrOfLags(), 4);
    CorrelationTestDlg::setOptionsHook({});
}

// Both editors: the mouse over a protocol block selects its condition in the
// list, and a right press on a list row fills that condition's intervals
// (Rest: time points 1-10 and 21-30) while the other condition keeps its value.
TEST(DesignEditorsGui, HoverAndListPressActOnTheConditionInBothEditors)
{
    RecordingFeedback rec;
    GLMSingleStudyDlg::setOptionsHook({});
    CorrelationTestDlg::setOptionsHook({});
    CerebrixZnDoc designDoc, referenceDoc;
    makeFMR(designDoc, 40, 2000.0f);
    makeFMR(referenceDoc, 40, 2000.0f);
    GLMSingleStudyDlg design;
    design.initVars(&designDoc, 1);
    CorrelationTestDlg reference;
    reference.initVars(&referenceDoc);
    // Lets one loop drive both editors, whose models are read differently: by predictor and time
    // in one, as a plain vector in the other. The callables hold references, so the editors must
    // outlive the array.
    struct Case {
        const char* what;
        QDialog* dlg;
        RenderArea* canvas;
        std::function<EditorPlotLayout()> layout;
        std::function<float(int t)> value;   // t 0-based
        float untouched;                      // a time point no fill reached
    } cases[] = {
        {"design editor", &design, design.renderArea, [&] { return design.plotLayout(); },
         [&](int t) { return design.model.value(0, t); }, 0.0f},
        {"reference editor", &reference, reference.renderArea, [&] { return reference.plotLayout(); },
         [&](int t) { return reference.model.values[size_t(t)]; }, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.dlg->resize(757, 330);
        c.dlg->show();
        QApplication::processEvents();
        auto* list = child<QListWidget>(*c.dlg, "m_ConditionList");
        ASSERT_TRUE(list->isVisible());
        const EditorPlotLayout l = c.layout();
        // Rows follow the order of the document's conditions, Rest 0 and Faces 1. Going to Faces
        // and then back to Rest makes the selection change between the two checks.
        QTest::mouseMove(c.canvas, QPoint(xOf(l, 14), l.T + 5));   // Faces: 11-20
        EXPECT_EQ(list->currentRow(), 1);
        QTest::mouseMove(c.canvas, QPoint(xOf(l, 24), l.T + 5));   // Rest: 21-30
        EXPECT_EQ(list->currentRow(), 0);

        // The item rectangle is in viewport coordinates, so the mouse events go to the viewport
        // and not to the list itself.
        const QPoint rest = list->visualItemRect(list->item(0)).center();
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, rest);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, rest);
        // First and last points of both Rest blocks, counted from 0; the next loop takes those of
        // the Faces blocks. An interval off by one at either end would show up.
        for (int t : {0, 9, 20, 29})
            EXPECT_EQ(c.value(t), 1.0f) << t;
        for (int t : {10, 19, 30, 39})
            EXPECT_EQ(c.value(t), c.untouched) << t;
        c.dlg->hide();
    }
    EXPECT_EQ(design.model.names[0], "Rest");
}

namespace {

class GLMCommandsTest : public MainWindowSuite {};

// Analysis > Compute Linear Correlation Maps... and General Linear Model:
// Single Study... on an FMR: the editors' results reach the document, the
// autosaved files lie beside the data, and the maps are computed.
TEST_F(GLMCommandsTest, CorrelationAndSingleStudyGLMOnAFunctionalProject)
{
    RecordingFeedback feedback;
    const int T = 40;
    // The signal steps up every other 5 volumes, by an amount that grows with the voxel's
    // position, and a small remainder of 0 to 2 keeps the fit from being perfect. Volume 5 at s =
    // r = c = 0 gives 1000 + 10 + 2 = 1012.
    const QString fmr = writeFunctionalProject(dir.path(), {2, 3, 2, T}, 2, [](int v, int s, int r, int c) {
        return std::int16_t(1000 + ((v / 5) % 2) * (10 + 5 * (s * 6 + r * 3 + c)) + (v * 7 + c) % 3);
    });
    CerebrixZnDoc* doc = window->openFile(fmr, false);
    ASSERT_NE(doc, nullptr);
    // The same rhythm as the data, 0 for points 0-4 and 1 for 5-9, so the reference and the
    // predictor match the signal.
    auto boxcar = [](int t) { return float((t / 5) % 2); };

    const ModalCheck reference = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<CorrelationTestDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("CorrelationTestDlg"));
        ASSERT_EQ(dlg->model.values.size(), size_t(T));
        for (int t = 0; t < T; ++t)
            dlg->model.values[size_t(t)] = boxcar(t);
        dlg->accept();
    });
    window->slotLinearCorrelation();
    ASSERT_TRUE(reference.ran());
    EXPECT_EQ(doc->designPredictorNames, QStringList{QStringLiteral("CorrelationReference")});
    EXPECT_EQ(doc->designNrOfPredictors, 1);
    EXPECT_EQ(doc->currentNrOfLags, 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("run1_FMR_CorrRef_autosave.rtc"))));
    EXPECT_GT(doc->nrOfSliceMaps, 0);

    const ModalCheck design = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<GLMSingleStudyDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("GLMSingleStudyDlg"));
        ASSERT_GE(dlg->model.nrOfPredictors, 1);
        for (int t = 0; t < T; ++t)
            dlg->model.value(0, t) = boxcar(t);
        dlg->glmOptions.serialCorrelation = false;
        dlg->glmOptions.intensityThreshold = 50;
        dlg->accept();
    });
    window->slotSingleStudyGLM();
    ASSERT_TRUE(design.ran());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("run1_FMR_autosave.sdm"))));
    EXPECT_EQ(doc->glmIntensityThreshold, 50);
    EXPECT_FALSE(doc->glmBetaMaps.empty());
    EXPECT_GT(doc->nrOfSliceMaps, 0);
    EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("ERROR"))) << feedback.lastMessageText().toStdString();

    // Cancel switches the cortex mask off and computes nothing new.
    doc->glmMaskUsed = true;
    doc->glmMaskFile = QStringLiteral("brain.msk");
    const ModalCheck cancelled = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    window->slotSingleStudyGLM();
    ASSERT_TRUE(cancelled.ran());
    EXPECT_FALSE(doc->glmMaskUsed);
    EXPECT_TRUE(doc->glmMaskFile.isEmpty());
}


// Two models in a row keep one beta plot: the window the user placed takes
// the second model instead of a new one opening over the slice view.
TEST_F(GLMCommandsTest, TwoModelsShowOneBetaPlot)
{
    RecordingFeedback feedback;
    const int T = 40;
    const QString fmr = writeFunctionalProject(dir.path(), {2, 3, 2, T}, 2, [](int v, int s, int r, int c) {
        return std::int16_t(1000 + ((v / 5) % 2) * (10 + 5 * (s * 6 + r * 3 + c)) + (v * 7 + c) % 3);
    });
    CerebrixZnDoc* doc = window->openFile(fmr, false);
    ASSERT_NE(doc, nullptr);
    window->autoOpenVoxelBetaPlot = true;
    auto view = [&] { return qobject_cast<CerebrixZnView*>(doc->View.data()); };
    ASSERT_NE(view(), nullptr);
    // Runs one whole model through the modal editor. The period is the length of one half cycle: 5
    // gives five points off, then five on. A failed assertion in here leaves only the lambda, not
    // the test.
    auto runGLM = [&](int period) {
        const ModalCheck design = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<GLMSingleStudyDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            for (int t = 0; t < T; ++t)
                dlg->model.value(0, t) = float((t / period) % 2);
            dlg->glmOptions.serialCorrelation = false;
            dlg->accept();
        });
        window->slotSingleStudyGLM();
        ASSERT_TRUE(design.ran());
        // Windows closed through deleteLater() are destroyed now, so none is left over when the
        // plots are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Counts visible windows by title instead of asking the view, so a second plot that the view
    // no longer points to would be counted too.
    const auto betaPlots = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowTitle() == QLatin1String(" Voxel Beta Plot") ? 1 : 0;
        return n;
    };

    runGLM(5);
    // A QPointer becomes null when its window is destroyed, so the later checks can tell a kept
    // window from one closed and opened again.
    QPointer<Plot2DDlg> first = view()->betaPlot;
    ASSERT_TRUE(first);
    EXPECT_EQ(betaPlots(), 1);
    first->move(first->pos() + QPoint(60, 40));   // the user puts it aside
    const QPoint placed = first->pos();

    runGLM(4);
    EXPECT_EQ(betaPlots(), 1);
    EXPECT_EQ(view()->betaPlot, first) << "a second beta plot window was opened";
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pos(), placed);
    // The plot has one point for each predictor that isn't a confound, taken from the document
    // after the second model.
    EXPECT_EQ(first->NrOfCurveDataPoints[0], doc->NrOfPredictors - glmNrOfConfounds(*doc));
    EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("ERROR"))) << feedback.lastMessageText().toStdString();
}

}  // namespace

