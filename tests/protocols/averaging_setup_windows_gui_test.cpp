// The averaging set-up windows offscreen, driven by object name: filling
// from the document and from a multi-study GLM, adding and removing runs,
// the one-of-several boxes, writing the AVG file, the MTC twin on a fake 3D
// view, and the expected response plot.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/averaging_surface.h"
#include "protocols/avg_file.h"
#include "protocols/event_related_averaging_dlg.h"
#include "protocols/event_related_averaging_mtc_dlg.h"
#include "tests/protocols/avg_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>

namespace {


// Drives the averaging set-up windows through their widgets and checks the lists, the messages and
// the AVG file that result. The fixture has a script write runs and protocols into a temporary
// directory, and tests that need no files do without the fixture. File dialogs are answered from
// rec.fileAnswers, which must be filled before the click that opens one. The MTC window gets its
// data from a fake 3D view, and the expected response plot is checked by counting pixels of pure
// colour in the drawn image.
class SetupWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON();
        QString out;
        ASSERT_TRUE(runAvgScript("avg_runs.py", {dir.path()}, out))
            << out.toStdString();
        doc.TypeExtension = QStringLiteral(".vmr");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    static QStringList items(const QListWidget* list)
    {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            t << list->item(i)->text();
        return t;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

TEST(SetupWindowForm, ObjectNamesAndInitialStates)
{
    EventRelatedAveragingDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Event-Related Averaging Specification"));
    EXPECT_EQ(dlg.minimumSize(), QSize(415, 600));
    // Looks the widgets up by object name and not through the members, so a renamed object fails
    // the test even if the member still works.
    const auto box = [&dlg](const char* n) { return dlg.findChild<QCheckBox*>(QLatin1String(n)); };
    const auto spin = [&dlg](const char* n) { return dlg.findChild<QSpinBox*>(QLatin1String(n)); };
    const struct {
        const char* name;
        bool checked;
    } boxes[] = {{"m_DataPointsInVolumes", true},          {"m_DataPointsInSeconds", false},
                 {"m_DataPointsInMsecs", false},           {"m_EnablePercentSignalChange", true},
                 {"m_PSCBaselineEpochBased", false},       {"m_PSCBaselineConditionPerFileBased", false},
                 {"m_PSCBaselineFileBased", true},         {"m_StandardDeviation", false},
                 {"m_StandardErrors", true}};
    for (const auto& b : boxes) {
        ASSERT_NE(box(b.name), nullptr) << b.name;
        EXPECT_EQ(box(b.name)->isChecked(), b.checked) << b.name;
    }
    const struct {
        const char* name;
        int low, high, value;
    } spins[] = {{"m_NrOfMsecs", 1, 32000, 100},          {"m_PreInterval", 0, 32000, 2},
                 {"m_PostInterval", 0, 32000, 16},        {"m_AveragePSCFrom", -32000, 32000, -2},
                 {"m_AveragePSCTo", -32000, 32000, 0}};
    // The defaults belong together: 2 volumes before and 16 after the onset, with a baseline from
    // -2 to 0. The three lengths cannot go below zero, while the baseline limits can, as they are
    // positions relative to the onset.
    for (const auto& s : spins) {
        ASSERT_NE(spin(s.name), nullptr) << s.name;
        EXPECT_EQ(spin(s.name)->minimum(), s.low) << s.name;
        EXPECT_EQ(spin(s.name)->maximum(), s.high) << s.name;
        EXPECT_EQ(spin(s.name)->value(), s.value) << s.name;
    }
    EXPECT_EQ(dlg.AddFuncFilesBtn->text(), QStringLiteral("&Add Runs..."));
    EXPECT_TRUE(dlg.GenerateAVGBtn->isDefault());
    EXPECT_EQ(dlg.ConditionLsWdg->selectionMode(), QAbstractItemView::MultiSelection);
    // isVisibleTo tells whether the label would show if the dialog did. The dialog is never shown
    // here, so isVisible would be false for a label that is not hidden as well.
    EXPECT_FALSE(dlg.RenderAreaPlaceholderLbl->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.m_ProtocolResolution, 0);
}

TEST(SetupWindowForm, OneOfSeveralBoxesAndPercentChange)
{
    EventRelatedAveragingDlg dlg;
    dlg.m_DataPointsInVolumes->click();   // clicking the checked box leaves it checked
    EXPECT_TRUE(dlg.m_DataPointsInVolumes->isChecked());
    dlg.m_DataPointsInSeconds->click();
    EXPECT_TRUE(dlg.m_DataPointsInSeconds->isChecked());
    EXPECT_FALSE(dlg.m_DataPointsInVolumes->isChecked());
    EXPECT_FALSE(dlg.m_DataPointsInMsecs->isChecked());
    dlg.m_PSCBaselineEpochBased->click();
    EXPECT_FALSE(dlg.m_PSCBaselineFileBased->isChecked());
    dlg.m_StandardDeviation->click();
    EXPECT_FALSE(dlg.m_StandardErrors->isChecked());
    // Switching percent change off disables the baseline controls but leaves their state alone.
    // setupOptions therefore has to look at the switch first: it gives baselineMode 0 although the
    // epoch-based box is still checked.
    dlg.m_EnablePercentSignalChange->click();
    EXPECT_FALSE(dlg.m_PSCBaselineEpochBased->isEnabled());
    EXPECT_FALSE(dlg.m_AveragePSCFrom->isEnabled());
    EXPECT_TRUE(dlg.m_PSCBaselineEpochBased->isChecked());   // values kept
    EXPECT_EQ(dlg.setupOptions().baselineMode, 0);
    // The seconds box was clicked further up and is still the checked one, which setupOptions
    // gives back as -2.
    EXPECT_EQ(dlg.setupOptions().resolutionOfDataPoints, -2);
}

TEST_F(SetupWindows, FillsFromTheDocumentsLinkedRun)
{
    doc.LinkedVTCFile = path("run0.vtc");
    EventRelatedAveragingDlg dlg;
    dlg.m_Doc = &doc;
    dlg.initDlg();
    EXPECT_EQ(items(dlg.FuncFilesLsWdg), QStringList{path("run0.vtc")});
    EXPECT_EQ(items(dlg.ConditionLsWdg), QStringList({"Faces", "Houses"}));
    EXPECT_EQ(dlg.m_ProtocolResolution, 1);
    // The colour vectors run parallel to the condition list: entry 0 is the red part of Faces,
    // entry 1 that of Houses.
    EXPECT_EQ(dlg.m_ConditionRed, (std::vector<int>{255, 0}));
    EXPECT_FLOAT_EQ(dlg.m_MaxTR, 2000.0f);
}

TEST_F(SetupWindows, MultiStudyGlmWhoseFirstStudyIsUnusableStillFills)
{
    doc.NrOfStudies = 3;
    // The first study must be skipped without ending the fill: the two that follow supply the runs
    // and conditions. Houses now comes before Faces, unlike the order run0.vtc gives.
    doc.StudyNames = {path("unlinked.vtc"), path("b/run1.vtc"), path("run2.vtc")};
    EventRelatedAveragingDlg dlg;
    dlg.m_Doc = &doc;
    dlg.initDlg();
    EXPECT_EQ(items(dlg.FuncFilesLsWdg), QStringList({path("b/run1.vtc"), path("run2.vtc")}));
    EXPECT_EQ(items(dlg.ConditionLsWdg), QStringList({"Houses", "Faces"}));
    // m_MaxTR is the largest TR among the listed runs, here the 2500 of b/run1.vtc.
    EXPECT_FLOAT_EQ(dlg.m_MaxTR, 2500.0f);
}

TEST_F(SetupWindows, AddRemoveDuplicateAndUnitMismatch)
{
    EventRelatedAveragingDlg dlg;
    dlg.m_Doc = &doc;
    dlg.initDlg();
    // Each click on Add Runs takes the next answer. Clicks 1 to 4 add run0, run1 and run2 and then
    // offer run2 again; click 5 offers a protocol in another time unit, and click 6 a run without
    // a protocol.
    rec.fileAnswers = {path("run0.vtc"), path("b/run1.vtc"), path("run2.vtc"), path("run2.vtc"), path("run_ms.vtc"),
                       path("unlinked.vtc")};
    for (int i = 0; i < 4; ++i)
        dlg.AddFuncFilesBtn->click();
    EXPECT_EQ(dlg.FuncFilesLsWdg->count(), 3);   // the duplicate changed nothing
    EXPECT_TRUE(rec.messages.empty());
    dlg.AddFuncFilesBtn->click();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Protocol file referenced by selected functional file does "
                                                    "not use the same type of time resolution as files added before!"));
    dlg.AddFuncFilesBtn->click();
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR: Selected functional file does not have a link to a protocol"));
    // Both refused files leave the list as it was, so a run is checked in full before it gets a
    // row.
    EXPECT_EQ(dlg.FuncFilesLsWdg->count(), 3);
    // A condition is selected before the removal so that the last check can show the selection
    // being lost when the condition list is filled again.
    dlg.ConditionLsWdg->item(0)->setSelected(true);
    dlg.FuncFilesLsWdg->setCurrentRow(1);
    dlg.RemoveRowBtn->click();
    EXPECT_EQ(items(dlg.FuncFilesLsWdg), QStringList({path("run0.vtc"), path("run2.vtc")}));
    // Row 1 was removed, and the row before it becomes the current and selected one, so a further
    // click on Remove has a row to work on.
    EXPECT_EQ(dlg.FuncFilesLsWdg->currentRow(), 0);
    EXPECT_TRUE(dlg.FuncFilesLsWdg->item(0)->isSelected());
    EXPECT_EQ(items(dlg.ConditionLsWdg), QStringList({"Faces", "Houses"}));
    EXPECT_TRUE(dlg.ConditionLsWdg->selectedItems().isEmpty());
}

TEST_F(SetupWindows, CreateAVGWritesTheFileAndRefusesWithoutIntervals)
{
    EventRelatedAveragingDlg dlg;
    dlg.m_Doc = &doc;
    rec.fileAnswers = {path("b/run1.vtc")};
    dlg.AddFuncFilesBtn->click();
    // "Faces" is listed by run 1 without an interval: refused, no file, window open.
    dlg.ConditionLsWdg->findItems("Faces", Qt::MatchExactly).front()->setSelected(true);
    // Assigning replaces all earlier answers, so a name left unused by a refused click cannot
    // reach a later file dialog.
    rec.fileAnswers = {path("none.avg")};
    dlg.GenerateAVGBtn->click();
    EXPECT_TRUE(rec.lastMessageText().contains("\"Faces\" has no interval")) << rec.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(path("none.avg")));
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    // Faces stays selected while runs are added, which is why it is not selected again before the
    // second attempt. One run without an interval no longer matters once other runs have one.
    rec.fileAnswers = {path("run0.vtc"), path("run2.vtc")};
    dlg.AddFuncFilesBtn->click();
    dlg.AddFuncFilesBtn->click();
    // The file must then hold 2 + 1 + 10 = 13 time points: the default pre-interval, the onset and
    // this post-interval.
    dlg.m_PostInterval->setValue(10);
    // The extension is appended and does not replace the one typed, so the file is out.txt.avg.
    rec.fileAnswers = {path("out.txt")};
    dlg.GenerateAVGBtn->click();
    ASSERT_TRUE(QFile::exists(path("out.txt.avg")));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    AVGDefinition d;
    QString why;
    ASSERT_EQ(readAvgFileV4(path("out.txt.avg"), {}, d, why), AvgReadStatus::Ok) << why.toStdString();
    EXPECT_EQ(d.nrOfTimePoints, 13);
    ASSERT_EQ(d.curves.size(), 1u);
    EXPECT_EQ(d.curves[0].eventGroupFileIndex, (std::vector<int>{1, 2}));   // runs 0 and 2 of the list hold it
    EXPECT_EQ(d.curves[0].timeCourseColor1, (AvgColor{128, 0, 128}));
}

TEST_F(SetupWindows, NothingSelectedIsRefused)
{
    EventRelatedAveragingDlg dlg;
    dlg.m_Doc = &doc;
    // Neither a run nor a condition is present; the message about the condition is the one that
    // must appear.
    dlg.GenerateAVGBtn->click();
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR: No condition selected !"));
}

// A 3D view with one mesh whose MTC links a protocol.
class FakeSurfaceView : public AveragingSurfaceView
{
public:
    CerebrixZnDoc* doc = nullptr;
    QString mtc, ssm, protocol;
    CerebrixZnDoc* document() override { return doc; }
    bool hasCurrentMesh() override { return true; }
    int currentMeshVertexCount() override { return 4; }
    QString currentMeshMTCFile() override { return mtc; }
    int currentMeshMTCTimePoints() override { return 20; }
    QString currentMeshSSMFile() override { return ssm; }
    // Gives the same protocol and TR for whatever MTC is named, so the window can fill its
    // conditions without a real MTC file.
    bool getInfosFromMTC(const QString&, QString& p, float& TR) override
    {
        p = protocol;
        TR = 2000.0f;
        return true;
    }
    // The set-up windows are tested without time courses or mappings, so this and the next method
    // report failure and leave their output arguments untouched.
    bool getROITimeCourseOfMTC(const QString&, const QString&, const std::vector<int>&,
                               const std::vector<std::vector<int>>&, int, std::vector<float>&, float&) override
    {
        return false;
    }
    bool readSphereToSphereMappingForMultiStudy(const QString&, int, std::vector<std::vector<int>>&) override
    {
        return false;
    }
};

TEST_F(SetupWindows, MeshTwinShowsTheSsmColumnAndLocksTheOptionWithRows)
{
    FakeSurfaceView view;
    // The view is filled before initDlg, which reads the mesh's files from it and lists the MTC as
    // the first row.
    view.doc = &doc;
    view.mtc = path("mesh.mtc");
    view.ssm = path("mesh.ssm");
    view.protocol = path("prot0.prt");
    EventRelatedAveragingMTCDlg dlg;
    dlg.m_GLView = &view;
    dlg.m_Doc = &doc;
    dlg.initDlg();
    ASSERT_EQ(dlg.FuncFilesTblWdg->rowCount(), 1);
    // Column 0 shows the bare file name, while column 3 holds the SSM file with its full path.
    EXPECT_EQ(dlg.FuncFilesTblWdg->item(0, 0)->text(), QStringLiteral("mesh.mtc"));
    EXPECT_EQ(dlg.FuncFilesTblWdg->item(0, 3)->text(), path("mesh.ssm"));
    EXPECT_FALSE(dlg.FuncFilesTblWdg->isColumnHidden(1));
    EXPECT_TRUE(dlg.FuncFilesTblWdg->isColumnHidden(2));
    EXPECT_TRUE(dlg.IncludeSSMFilesOp->isChecked());
    // The click would normally clear the box. It has to stay checked, because a listed run already
    // has its SSM file and a change now would leave rows that don't match the option.
    dlg.IncludeSSMFilesOp->click();
    EXPECT_TRUE(dlg.IncludeSSMFilesOp->isChecked());   // fixed while runs are listed
    EXPECT_EQ(dlg.ConditionLsWdg->count(), 2);
    EXPECT_EQ(dlg.GenerateAVGBtn->text(), QStringLiteral("&Create .AVG"));

    // A second window is needed because the SSM file is taken up during initDlg. Without one, the
    // option starts unchecked and column 1 is hidden.
    view.ssm.clear();
    EventRelatedAveragingMTCDlg plain;
    plain.m_GLView = &view;
    plain.m_Doc = &doc;
    plain.initDlg();
    EXPECT_TRUE(plain.FuncFilesTblWdg->isColumnHidden(1));
    EXPECT_FALSE(plain.IncludeSSMFilesOp->isChecked());
}

TEST(ExpectedResponsePlotDrawing, PeakInTheConditionsColourAndZeroDurationFlat)
{
    ExpectedResponsePlot p;
    p.maxTR = 2000.0f;
    // selected holds indices into the colour, duration and beta vectors. Condition 0 is red with
    // duration 3 and beta 0.9; condition 1 is green with duration 0, so its beta of 0.5 must have
    // no effect.
    p.selected = {0, 1};
    p.red = {255, 0};
    p.green = {0, 255};
    p.blue = {0, 0};
    p.duration = {3, 0};
    p.betas = {0.9f, 0.5f};
    QImage image;
    std::vector<float> last;
    const QSize size(430, 390);
    // last receives the samples of the curve drawn last, which is the green one.
    drawExpectedResponsePlot(image, size, QFont(), p, &last);
    ASSERT_EQ(image.size(), size);
    // topRed starts below the image, so an image without red also fails the upper limit checked
    // further down.
    int red = 0, green = 0, topRed = size.height();
    std::map<int, int> greenRows;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Exact colour matches leave out blended edge pixels, so the counts cover just the
            // solid part of a line.
            if (c == qRgb(255, 0, 0)) {
                ++red;
                topRed = std::min(topRed, y);
            }
            if (c == qRgb(0, 255, 0)) {
                ++green;
                ++greenRows[y];
            }
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(last, std::vector<float>(19, 0.0f));   // duration 0: flat at 0
    // The flat curve lies on the "0.0" tick: y(0) of a scale from -0.2 (bottom) to 1.2 (top).
    const int e = int(std::floor(15 * 390 / 195.0 + 0.5));
    const int bMargin = int(std::floor(16 * 430 / 215.0 + 0.5));
    ASSERT_GT(green, 50);
    EXPECT_LE(greenRows.size(), 3u);   // one flat line, 3 pixels wide
    // The red peak (0.9) lies a quarter of the frame below its top (1.2).
    EXPECT_GT(topRed, e);
    // On a scale from -0.2 to 1.2 the value 0.9 lies 0.3 / 1.4 of the height below the top, about
    // 70 pixels, near y = 100. The limit of a third, y = 139, leaves room for line width and for a
    // peak that falls between samples.
    EXPECT_LT(topRed, e + (size.height() - bMargin - e) / 3);
    p.dataPointsInMsecs = true;   // "Free:": frame and axes only
    // Draws into the image that still holds the first plot, so the missing red also shows that the
    // old curves were wiped. The last argument may be left out when the samples aren't wanted.
    drawExpectedResponsePlot(image, size, QFont(), p);
    bool anyRed = false;
    for (int y = 0; y < size.height() && !anyRed; ++y)
        for (int x = 0; x < size.width() && !anyRed; ++x)
            anyRed = image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_FALSE(anyRed);
    p.dataPointsInMsecs = false;
    // dataPointsInMsecs is switched back first, so the missing TR alone must keep the curves from
    // being drawn.
    p.maxTR = 0.0f;               // no TR from any run: frame and axes only, no division
    drawExpectedResponsePlot(image, size, QFont(), p);
    for (int y = 0; y < size.height() && !anyRed; ++y)
        for (int x = 0; x < size.width() && !anyRed; ++x)
            anyRed = image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_FALSE(anyRed);
}

}  // namespace
