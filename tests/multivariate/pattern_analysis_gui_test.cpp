// The pattern analysis dialog over a document: class boxes from map names,
// the training preconditions, the searchlight list and Go, and the
// single-trial maps of a document with a VTC in memory.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "multivariate/dialogs/multi_voxel_pattern_analysis_dlg.h"
#include "multivariate/document_single_trial.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exercises the pattern analysis dialog and the single-trial GLM on documents built in memory. The
// first test gives a document named maps on a 2 x 2 x 2 grid, lets initDlg fill the dialog and
// then clicks its buttons, reading the outcome from the dialog and the recorded messages. The
// second builds a time course with a protocol and calls runSingleTrialGLMOnDocument three times on
// the same document. Each call there starts from the state the one before left, so the steps
// cannot be reordered.
void addNamedMaps(CerebrixZnDoc& doc, const QStringList& names)
{
    doc.cmpResolution = 3;
    doc.cmpXStart = 0;
    doc.cmpXEnd = 6;
    doc.cmpYStart = 0;
    doc.cmpYEnd = 6;
    doc.cmpZStart = 0;
    doc.cmpZEnd = 6;
    const int n = static_cast<int>(names.size());
    doc.cmpNrOfMaps = n;
    EXPECT_TRUE(doc.allocateCMPsMemory1(n, 0, 0));
    doc.allocateCMPsMemory2();
    doc.cmpNrOfMaps = n;
    for (int m = 0; m < n; ++m)
        doc.CMPs[size_t(m)].cmpMapName = names[m];
}

TEST(PatternAnalysisDlg, ConditionsPreconditionsAndGo)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    addNamedMaps(doc, {"Face_Trial-1", "Face_Trial-2", "House_Trial-1"});
    doc.cmpShownMaps = {2};
    doc.cmpNrOfShownMaps = 1;
    MultiVoxelPatternAnalysisDlg dlg;
    dlg.docType = 2;
    dlg.doc = &doc;
    dlg.initDlg();
    // No map is chosen until Go is clicked, even though the list already has a current row.
    EXPECT_EQ(dlg.selectedMapIndex, -1);
    // The searchlight list holds the maps, the shown one current.
    ASSERT_EQ(dlg.GLMContrastVMPsLsWdg->count(), 3);
    EXPECT_EQ(dlg.GLMContrastVMPsLsWdg->currentRow(), 2);

    QStringList names;
    QVector<int> counts;
    // The class is the part of the map name before "_Trial-", so two Face maps and one House map
    // give the counts 2 and 1.
    dlg.getConditionNamesFromNrVMP(names, counts);
    EXPECT_EQ(names, QStringList({"Face", "House"}));
    EXPECT_EQ(counts, QVector<int>({2, 1}));

    // No VOI listed: the message; then nothing trains.
    dlg.TrainSVMBtn->click();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO - You must load VOIs and select at least one for ROI-SVM!"));
    dlg.VOIsLsWdg->addItems({"A", "B"});
    dlg.VOIsLsWdg->item(0)->setSelected(true);
    dlg.VOIsLsWdg->item(1)->setSelected(true);
    // The earlier message stays the last one when nothing new is shown, so the number of messages
    // is compared instead of the text.
    const size_t before = rec.messages.size();
    dlg.TrainSVMBtn->click();   // two VOIs: nothing shown
    dlg.PlotTrainingDataBtn->click();
    EXPECT_EQ(rec.messages.size(), before);
    QStringList chosen;
    QVector<int> rows;
    EXPECT_EQ(dlg.getSelectedVOIs(chosen, rows), 2);
    EXPECT_EQ(rows, QVector<int>({0, 1}));

    // Go takes over the current row and accepts. With no current row, as set further down, it ends
    // as rejected.
    dlg.GLMContrastVMPsLsWdg->setCurrentRow(1);
    dlg.GoBtn->click();
    EXPECT_EQ(dlg.selectedMapIndex, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    dlg.GLMContrastVMPsLsWdg->setCurrentRow(-1);
    dlg.GoBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(PatternAnalysisDlg, SingleTrialMapsOfADocument)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.VTCResolution = 3;
    doc.VTCXStart = 0;
    doc.VTCXEnd = 6;
    doc.VTCYStart = 0;
    doc.VTCYEnd = 3;
    doc.VTCZStart = 0;
    doc.VTCZEnd = 3;   // 2 x 1 x 1 voxels
    doc.VTCNrOfVolumes = 80;
    doc.LinkedVTCFile = dir.filePath("run.vtc");
    // The values are stored voxel by voxel with all 80 time points together, so the second voxel
    // starts at index 80.
    doc.VTCData.assign(2 * 80, 1000);
    for (int t = 0; t < 80; ++t)
        doc.VTCData[size_t(80 + t)] = 50;   // the second voxel is under the threshold
    // 80 volumes of 2000 ms last 160000 ms, which covers the whole protocol up to 104000 ms.
    doc.TR = 2000.0f;
    doc.resolutionOfTime = 2;   // ms
    ProtocolCondition rest, a, b;
    rest.name = "Rest";
    rest.nrOfIntervals = 1;
    rest.from = {0};
    rest.to = {10000};
    a.name = "A";
    a.nrOfIntervals = 2;
    a.from = {40000, 100000};
    a.to = {44000, 104000};
    b.name = "B";
    b.nrOfIntervals = 1;
    b.from = {70000};
    b.to = {74000};
    doc.conditions = {rest, a, b};
    doc.nrOfConditions = 3;
    ASSERT_EQ(doc.getNrOfVolumes(), 80);
    SingleTrialChoice choice;
    choice.kind = SingleTrialKind::TValues;
    const SingleTrialResult r = runSingleTrialGLMOnDocument(doc, true, choice);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    ASSERT_TRUE(r.ran);
    // One map per trial: two for A and one for B, in the order of the conditions. Rest yields
    // none.
    ASSERT_EQ(doc.cmpNrOfMaps, 3);
    EXPECT_EQ(doc.CMPs[0].cmpMapName, QStringLiteral("A_Trial-1"));
    EXPECT_EQ(doc.CMPs[2].cmpMapName, QStringLiteral("B_Trial-1"));
    EXPECT_EQ(doc.CMPs[0].cmpMapType, 1);
    EXPECT_EQ(doc.CMPs[0].cmpDF1, 19);
    // The voxel kept at 50 is left out of the fit and stays 0.
    EXPECT_EQ(doc.CMPs[1].cmpData[1], 0.0f);
    // The first voxel is constant over time and leaves no variance to divide by, yet its t value
    // must be a number.
    EXPECT_FALSE(std::isnan(doc.CMPs[1].cmpData[0]));
    EXPECT_EQ(doc.designPredictorNames, QStringList({"TRIAL"}));
    // The name comes from the linked file: run.vtc gives run_Trials.vmp in the same folder.
    EXPECT_EQ(r.savedFile, dir.filePath("run_Trials.vmp"));
    EXPECT_TRUE(QFileInfo::exists(r.savedFile));
    EXPECT_EQ(doc.resolutionOfTime, 2);   // the protocol stays in ms

    // Over maps no file holds the run asks first: Cancel keeps them and the design.
    doc.CMPs[0].cmpData[0] += 5.0f;
    // Copied after the edit, so the comparison below shows that Cancel keeps the edited values and
    // not those of the saved file.
    const std::vector<float> edited = doc.CMPs[0].cmpData;
    doc.designPredictorNames = QStringList{"kept"};
    // Drops the messages of the first run, so that the one counted below belongs to this call.
    rec.clear();
    rec.defaultSaveChoice = SaveChoice::Cancel;
    EXPECT_FALSE(runSingleTrialGLMOnDocument(doc, true, choice).ran);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
    EXPECT_TRUE(rec.messages[0].text.startsWith("The native-resolution maps of")) << rec.messages[0].text.toStdString();
    ASSERT_EQ(doc.cmpNrOfMaps, 3);
    EXPECT_EQ(doc.CMPs[0].cmpData, edited);
    EXPECT_EQ(doc.designPredictorNames, QStringList{"kept"});

    // A ms protocol without a TR is refused with a message.
    doc.TR = 0.0f;
    // A protocol time needs the TR to become a volume: at 2000 ms, 40000 ms is 20 volumes in. The
    // save choice is still Cancel, so the text of the message shows that the TR is the cause.
    const SingleTrialResult refused = runSingleTrialGLMOnDocument(doc, true, choice);
    EXPECT_FALSE(refused.ran);
    EXPECT_TRUE(refused.message.contains("TR"));
}

} // namespace
