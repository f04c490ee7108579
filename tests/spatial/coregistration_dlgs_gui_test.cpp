// The coregistration dialogs offscreen: the blending options (live only
// with their display on), the VMR-VMR choices and result file, the matrix
// view, and the FMR/DMR-VMR dialog's opening rules, result names and what it
// hands back after GO, Run IA, Run FA and Close.
#include "spatial/dialogs/coregistration_options_dlgs.h"
#include "spatial/dialogs/fmr_vmr_coregistration_dlg.h"
#include "spatial/dialogs/volume_tools_access.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/when_modal_shows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Fills the first n pairs with equal source and target points: (0, 0, 40), (10, 5, 3), (20, 20,
// 40) and so on. The square in y and the alternating z keep the points off a common line. The
// count is replaced, not added to, so a later call with 2 reduces an earlier 3.
void addPairs(CerebrixZnDoc& doc, int n)
{
    for (int i = 0; i < n; ++i) {
        const auto k = size_t(i);
        doc.CorrespondingPoints.sourceX[k] = doc.CorrespondingPoints.targetX[k] = float(10 * i);
        doc.CorrespondingPoints.sourceY[k] = doc.CorrespondingPoints.targetY[k] = float(5 * i * i);
        doc.CorrespondingPoints.sourceZ[k] = doc.CorrespondingPoints.targetZ[k] = float(i % 2 ? 3 : 40);
    }
    doc.CorrespondingPoints.nrOfCorrespondingPoints = n;
}

}  // namespace

TEST(CoregistrationTabOptionsDlg, LiveChangesOnlyWithTheirDisplayAndOkCopiesAll)
{
    struct Case {
        bool edges, mosaic;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edges " << c.edges << " mosaic " << c.mosaic);
        CerebrixZnDoc doc;
        doc.blendEdgesDisplay = c.edges;
        doc.mosaicDisplay = c.mosaic;
        // The spy counts the change signals, so the test sees not only which values were written
        // but also how many redraws were asked for.
        QSignalSpy redraws(&doc, &CerebrixZnDoc::documentChanged);
        CoregistrationTabOptionsDlg dlg(nullptr);
        dlg.setDocument(&doc);
        // Filling the boxes from the document must not look like an edit by the user; the redraw
        // count is still 0 after it.
        dlg.setDocValues();
        EXPECT_EQ(dlg.LowEdgeThresholdSpBx->value(), 25);
        EXPECT_EQ(dlg.HighEdgeThresholdSpBx->value(), 225);
        EXPECT_EQ(dlg.CheckSizeSpBx->value(), 48);
        EXPECT_DOUBLE_EQ(dlg.BlendModeTransparencyDSpBx->value(), 0.4);
        EXPECT_EQ(redraws.count(), 0);
        dlg.LowEdgeThresholdSpBx->setValue(30);
        dlg.HighEdgeThresholdSpBx->setValue(200);
        dlg.CheckSizeSpBx->setValue(16);
        dlg.BlendModeTransparencyDSpBx->setValue(0.7);
        // A value goes to the document at once only while the display it belongs to is on. With
        // the edge display on, the low threshold becomes 30; with it off, the document keeps 25
        // although the box shows 30.
        EXPECT_EQ(doc.lowEdgeThreshold, c.edges ? 30 : 25);
        EXPECT_EQ(doc.highEdgeThreshold, c.edges ? 200 : 225);
        EXPECT_EQ(doc.mosaicSize, c.mosaic ? 16 : 48);
        EXPECT_FLOAT_EQ(doc.blendFactor, 0.4f);   // no live effect
        // Each live change signals once: two thresholds give 2 with edges on, the check size gives
        // 1 with the mosaic on, and with both off there is none.
        EXPECT_EQ(redraws.count(), c.edges ? 2 : c.mosaic ? 1 : 0);
    }

    // Ranges: the two thresholds are not compared with each other.
    CoregistrationTabOptionsDlg dlg(nullptr);
    // Values out of range are clamped by the spin box: 0 becomes 2 and 300 becomes 224. This
    // leaves the low threshold above the high one, and neither box corrects the other.
    dlg.HighEdgeThresholdSpBx->setValue(0);
    dlg.LowEdgeThresholdSpBx->setValue(300);
    EXPECT_EQ(dlg.HighEdgeThresholdSpBx->value(), 2);
    EXPECT_EQ(dlg.LowEdgeThresholdSpBx->value(), 224);
    EXPECT_EQ(dlg.CheckSizeSpBx->maximum(), 128);

    // Through the opener: OK copies the four boxes, Cancel keeps only what the slots wrote.
    for (const bool ok : {true, false}) {
        CerebrixZnDoc doc;
        doc.blendEdgesDisplay = true;
        // The callback is set up before the opener is called, because the opener does not return
        // until the dialog is closed. The callback therefore has to end with a click that closes
        // it.
        const ModalCheck dialog = whenModalShows([ok](QWidget* w) {
            auto* d = qobject_cast<CoregistrationTabOptionsDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), QStringLiteral("CoregistrationTabOptionsDlg"));
            d->LowEdgeThresholdSpBx->setValue(40);
            d->CheckSizeSpBx->setValue(8);
            d->BlendModeTransparencyDSpBx->setValue(0.9);
            (ok ? d->OkBtn : d->CancelBtn)->click();
        });
        EXPECT_EQ(runCoregistrationTabOptions(nullptr, doc), ok);
        // If no dialog had appeared, none of the checks inside the callback would have run, so
        // this is tested separately.
        EXPECT_TRUE(dialog.ran());
        // With the edge display on, 40 was written live and survives even Cancel. The mosaic is
        // off and the transparency has no live effect, so 8 and 0.9 arrive only through OK; after
        // Cancel the document still has 48 and 0.4.
        EXPECT_EQ(doc.lowEdgeThreshold, 40);
        EXPECT_EQ(doc.mosaicSize, ok ? 8 : 48);
        EXPECT_FLOAT_EQ(doc.blendFactor, ok ? 0.9f : 0.4f);
    }
}

TEST(TransformationMatrixInfoDlg, ShowsTheMatrixRowByRow)
{
    C3dMatrix m;
    // Indices are row and column from 0, so this is the last entry of the second row. The other
    // entries show that a new C3dMatrix is the identity.
    m(1, 3) = -2.5f;
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<TransformationMatrixInfoDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("TransformationMatrixInfoDlg"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Transformation Matrix Info"));
        EXPECT_TRUE(d->m_TransformationValues->isReadOnly());
        EXPECT_DOUBLE_EQ(d->m_TransformationValues->tabStopDistance(), 65.0);
        // Entries are separated by tabs and rows by line breaks, with no break after the last row.
        // Numbers appear in their shortest form, 1 and not 1.0.
        EXPECT_EQ(d->m_TransformationValues->toPlainText(),
                  QStringLiteral("1\t0\t0\t0\n0\t1\t0\t-2.5\n0\t0\t1\t0\n0\t0\t0\t1"));
        d->CloseBtn->click();
    });
    showTransformationMatrixInfo(nullptr, m);
    EXPECT_TRUE(dialog.ran());
}

TEST(VMRVMRCoregistrationOptionsDlg, ApproachFollowsThePairsAndTheResultGoesBesideTheDocument)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    // The order matters because both passes share the folder: the cancelled pass with 2 pairs
    // comes first, so a file found after it could only have been written by mistake.
    for (const int pairs : {2, 3}) {
        SCOPED_TRACE(pairs);
        CerebrixZnDoc doc;
        doc.FileName = dir.filePath(QStringLiteral("one.vmr"));
        doc.ResolutionX = doc.ResolutionY = 64;
        doc.DimZ = 64;
        doc.SecondaryDimZ = 64;
        // One value for each voxel of the 64-cube, 262144 in all, so the size matches the
        // dimensions set above.
        doc.SecondaryVMRData.assign(size_t(64) * 64 * 64, 1);
        // The target lies in another folder, which lets the test tell apart the short name shown
        // in the dialog and the full path kept in the document.
        doc.SecondaryVMRFileName = QStringLiteral("/elsewhere/two.vmr");
        addPairs(doc, pairs);
        const ModalCheck dialog = whenModalShows([pairs](QWidget* w) {
            auto* d = qobject_cast<VMRVMRCoregistrationOptionsDlg*>(w);
            ASSERT_NE(d, nullptr);
            // Three pairs are the minimum for point matching. With 2 the choice is disabled and
            // intensity matching is selected; with 3 it is enabled and preselected.
            EXPECT_EQ(d->m_MatchSpecifiedPointsMethod->isEnabled(), pairs >= 3);
            EXPECT_EQ(d->m_MatchSpecifiedPointsMethod->isChecked(), pairs >= 3);
            EXPECT_EQ(d->m_MultiScaleIntensityMethod->isChecked(), pairs < 3);
            EXPECT_EQ(d->m_SourceVMRFile->text(), QStringLiteral("one.vmr"));
            EXPECT_EQ(d->m_TargetVMRFile->text(), QStringLiteral("two.vmr"));
            // The suggested name joins the two base names without folder or extension: one.vmr and
            // two.vmr give one-TO-two.trf.
            EXPECT_EQ(d->m_TRFFileName->text(), QStringLiteral("one-TO-two.trf"));
            if (pairs < 3) {
                d->CancelBtn->click();
                return;
            }
            // An emptied name must not stop the run: the result then goes to VMR2VMR.trf in the
            // folder of the document.
            d->m_TRFFileName->clear();
            d->GoBtn->click();
        });
        EXPECT_EQ(runVMRVMRCoregistration(nullptr, doc), pairs >= 3);
        EXPECT_TRUE(dialog.ran());
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("VMR2VMR.trf"))), pairs >= 3);
        if (pairs >= 3) {
            EXPECT_EQ(doc.trfSourceFile, doc.FileName);
            EXPECT_EQ(doc.trfTargetFile, QStringLiteral("/elsewhere/two.vmr"));
        }
    }

    // The two choices exclude each other by their slots; the form checks neither.
    VMRVMRCoregistrationOptionsDlg d;
    EXPECT_FALSE(d.m_MultiScaleIntensityMethod->isChecked());
    EXPECT_FALSE(d.m_MatchSpecifiedPointsMethod->isChecked());
    d.m_MatchSpecifiedPointsMethod->click();
    d.m_MultiScaleIntensityMethod->click();
    EXPECT_TRUE(d.m_MultiScaleIntensityMethod->isChecked());
    EXPECT_FALSE(d.m_MatchSpecifiedPointsMethod->isChecked());
}

// Gives each test its own document, a stand-alone widget in the role of the volume tools window,
// and a count of alignment mode checks. The dialog reaches the tools through the global
// g_VolumeToolsAccess, so that is the state to keep clean between tests.
class FMRVMRCoregistrationDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global is cleared before the test as well as after it, so callbacks left by another
        // test cannot leak in.
        resetVolumeToolsAccess();
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.FileName = QStringLiteral("/anatomy/anat.vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 64;
    }
    // The installed callbacks and window pointer refer to members of this fixture, so they must be
    // gone before it is destroyed.
    void TearDown() override { resetVolumeToolsAccess(); }

    // Volume tools whose FMR source is the given file.
    void installTools(const QString& fmr)
    {
        // The file name is captured by value because the parameter ends with this call, while the
        // dialog asks for it later. The third callback only counts, so a test can see whether and
        // how often the dialog used it.
        g_VolumeToolsAccess.window = &tools;
        g_VolumeToolsAccess.fmrSourceName = [fmr] { return fmr; };
        g_VolumeToolsAccess.checkFMRVMRAlignmentMode = [this] { ++modeChecked; };
    }
    // Runs the dialog with `act` on it; true when accepted.
    bool run(CoregistrationSource mode, std::function<void(FMRVMRCoregistrationDlg*)> act)
    {
        // act runs inside the open dialog and has to close it, or the call below would not return.
        const ModalCheck dialog = whenModalShows([act](QWidget* w) {
            auto* d = qobject_cast<FMRVMRCoregistrationDlg*>(w);
            ASSERT_NE(d, nullptr);
            act(d);
        });
        const bool accepted = runFMRVMRCoregistrationDlg(nullptr, doc, mode);
        EXPECT_TRUE(dialog.ran());
        return accepted;
    }

    // Records the messages shown to the user and supplies queued answers for file choices, so no
    // test waits for a person.
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    QWidget tools;
    int modeChecked = 0;
};

TEST_F(FMRVMRCoregistrationDlgTest, OpeningRules)
{
    installTools(QStringLiteral("/data/run.fmr"));
    // Three pairs choose point matching whatever was stored; no FA flag chooses intensity.
    addPairs(doc, 3);
    // The header-based flag is stored on purpose: with three pairs the dialog must pick point
    // matching all the same and leave the header button unchecked.
    doc.iaHeaderBased = true;
    // With neither final alignment flag set, the dialog falls back to minimising intensity
    // differences, not to "no final alignment".
    doc.faMinimizeIntensityDifferences = false;
    doc.faManual = false;
    // With 23 stored, the box for flipping slices must open checked.
    doc.createFMR3DMethod = 23;
    doc.showSliceLines = true;
    EXPECT_FALSE(run(CoregistrationSource::FMR, [](FMRVMRCoregistrationDlg* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("FMRVMRCoregistrationOptionsDlg"));
        EXPECT_EQ(d->FMRVMRCoregistrationTabWidget->currentIndex(), 0);
        EXPECT_TRUE(d->m_CorrespondingPointsInitialAlignment->isChecked());
        EXPECT_FALSE(d->m_HeaderBasedInitialAlignment->isChecked());
        EXPECT_TRUE(d->GoIABtn->isEnabled());
        EXPECT_TRUE(d->m_MinimizeIntensityDifferences->isChecked());
        EXPECT_FALSE(d->m_NoFinalAlignment->isChecked());
        EXPECT_TRUE(d->m_FlipFMRorAMRSlices->isChecked());
        EXPECT_TRUE(d->ShowSliceLinesOp->isChecked());
        EXPECT_FALSE(d->m_CreateEdgesForFMR->isChecked());
        EXPECT_TRUE(d->IntensityFineTuningAlignmentOptionsBtn->isHidden());
        EXPECT_FALSE(d->FuncVolToSAGBtn->isEnabled());   // no source volume yet
        EXPECT_EQ(d->FMRorAMRFileLbl->text(), QStringLiteral("FMR file:"));
        EXPECT_EQ(d->m_FMRorAMRFile->text(), QStringLiteral("run.fmr"));
        EXPECT_EQ(d->m_FMRorAMRFile->toolTip(), QStringLiteral("/data/run.fmr"));
        EXPECT_EQ(d->m_VMRFile->text(), QStringLiteral("anat.vmr"));
        // Both suggested names are built from the source and target base names, run and anat, plus
        // a suffix for the initial or the final alignment.
        EXPECT_EQ(d->m_InitialAlignmentTRFFileName->text(), QStringLiteral("run-TO-anat_IA.trf"));
        EXPECT_EQ(d->m_FineTuningAlignmentTRFFileName->text(), QStringLiteral("run-TO-anat_FA.trf"));
        d->CancelBtn->click();
    }));
    // Cancelling must not trigger the alignment mode check of the volume tools.
    EXPECT_EQ(modeChecked, 0);

    // Two pairs and no IA flag: "already performed", Run IA disabled.
    addPairs(doc, 2);
    // All three flags are cleared because a stored one would select its own method; only with none
    // set, and too few pairs, does the dialog take the initial alignment as done.
    doc.iaHeaderBased = doc.iaMatchPoints = doc.iaToSAGMatrix = false;
    EXPECT_FALSE(run(CoregistrationSource::FMR, [](FMRVMRCoregistrationDlg* d) {
        EXPECT_TRUE(d->m_InitialAlignmentAlreadyPerformed->isChecked());
        EXPECT_FALSE(d->GoIABtn->isEnabled());
        // Each Run button follows the choice in its group: selecting no final alignment disables
        // Run FA, and picking a real method for the initial alignment enables Run IA again.
        d->m_NoFinalAlignment->click();
        EXPECT_FALSE(d->GoFABtn->isEnabled());
        d->m_ManualIAUseToSAGMatrix->click();
        EXPECT_TRUE(d->GoIABtn->isEnabled());
        EXPECT_FALSE(d->m_InitialAlignmentAlreadyPerformed->isChecked());
        d->CancelBtn->click();
    }));
}

TEST_F(FMRVMRCoregistrationDlgTest, WhatEachEndingHandsBack)
{
    installTools(QStringLiteral("/data/run.fmr"));
    enum class End { Go, RunIA, RunFA, Close };
    // The two flags tell which steps are left to do. GO keeps both, Run IA drops the final
    // alignment, Run FA drops the initial one, and Close changes neither.
    struct Case {
        End end;
        bool accepted;
        bool header, intensity;   // expected IA header flag and FA intensity flag
    } cases[] = {
        {End::Go, true, true, true},
        {End::RunIA, true, true, false},
        {End::RunFA, true, false, true},
        {End::Close, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.end));
        // Each pass writes its result into the shared document, so everything that is set here has
        // to be restored first. Run IA, for instance, leaves the intensity flag off, which the
        // next case expects to be on.
        doc.iaHeaderBased = true;
        doc.iaMatchPoints = doc.iaToSAGMatrix = doc.faManual = false;
        doc.faMinimizeIntensityDifferences = true;
        doc.useLinkedAMR = false;
        doc.invertSourceIntensities = true;
        doc.createFMR3DMethod = 2;
        doc.showSliceLines = true;
        doc.iaTRFFileName.clear();
        modeChecked = 0;
        const End end = c.end;
        EXPECT_EQ(run(CoregistrationSource::FMR,
                      [end](FMRVMRCoregistrationDlg* d) {
                          // Every box is moved away from its stored value, so a setting that is
                          // not handed back shows up as an unchanged document.
                          d->m_UseLinkedAMRData->click();
                          d->m_InvertIntensities->setChecked(false);
                          d->m_FlipFMRorAMRSlices->setChecked(true);
                          d->ShowSliceLinesOp->setChecked(false);
                          d->m_CreateEdgesForFMR->setChecked(true);
                          // Casting one branch to the common button base gives the whole nested
                          // conditional a single type.
                          QAbstractButton* b = end == End::Go      ? d->GoBtn
                                               : end == End::RunIA ? static_cast<QAbstractButton*>(d->GoIABtn)
                                               : end == End::RunFA ? d->GoFABtn
                                                                   : d->CancelBtn;
                          b->click();
                      }),
                  c.accepted);
        // These three settings reach the document however the dialog ends, even with Close.
        EXPECT_TRUE(doc.useLinkedAMR);
        EXPECT_FALSE(doc.invertSourceIntensities);
        EXPECT_FALSE(doc.showSliceLines);
        // The alignment mode is checked exactly once after an accepted run and not at all after
        // Close.
        EXPECT_EQ(modeChecked, c.accepted ? 1 : 0);
        if (!c.accepted) {
            // Close leaves the volume creation method at 2, although the flip box was ticked, and
            // no result name is written.
            EXPECT_EQ(doc.createFMR3DMethod, 2);
            EXPECT_TRUE(doc.iaTRFFileName.isEmpty());
            continue;
        }
        // The ticked flip box turns the stored 2 into 3, and this happens only when the dialog is
        // accepted.
        EXPECT_EQ(doc.createFMR3DMethod, 3);
        EXPECT_TRUE(doc.createEdgesForSource);
        EXPECT_EQ(doc.iaHeaderBased, c.header);
        EXPECT_FALSE(doc.iaMatchPoints);
        EXPECT_FALSE(doc.iaToSAGMatrix);
        EXPECT_EQ(doc.faMinimizeIntensityDifferences, c.intensity);
        EXPECT_FALSE(doc.faManual);
        // The result files go into the folder of the source, /data, and not into that of the VMR.
        // The name was cleared before the run, so it can only come from this pass.
        EXPECT_EQ(doc.iaTRFFileName, QStringLiteral("/data/run-TO-anat_IA.trf"));
        EXPECT_EQ(doc.faTRFFileName, QStringLiteral("/data/run-TO-anat_FA.trf"));
        EXPECT_EQ(doc.trfSourceFile, QStringLiteral("/data/run.fmr"));
        EXPECT_EQ(doc.trfTargetFile, QStringLiteral("/anatomy/anat.vmr"));
    }
}

TEST_F(FMRVMRCoregistrationDlgTest, DiffusionModeLabelsAndItsVolumeToolsButtons)
{
    // In DMR mode the source name comes from the document, not from the volume tools, so the first
    // half of the test can run without any tools installed.
    doc.dmrAlignFileName = QStringLiteral("/dwi/scan.dmr");
    doc.showSliceLines = true;
    // Without volume tools the two buttons that need them are disabled.
    EXPECT_FALSE(run(CoregistrationSource::DMR, [](FMRVMRCoregistrationDlg* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" DMR-VMR Coregistration"));
        EXPECT_EQ(d->FMRorAMRFileLbl->text(), QStringLiteral("DMR file:"));
        EXPECT_EQ(d->m_UseFMRData->text(), QStringLiteral("Use DMR data (DWI slices)"));
        EXPECT_EQ(d->m_CreateEdgesForFMR->text(), QStringLiteral("Create edge display for DMR/AMR data"));
        EXPECT_EQ(d->SourceOptionsGrpBx->title(), QStringLiteral("Options for DMR/AMR source"));
        EXPECT_EQ(d->m_HeaderBasedInitialAlignment->text(),
                  QStringLiteral("Based on DMR and VMR header information (same session)"));
        // The slice line option opens unchecked although the document has it on, and the
        // document's value must not be overwritten with it.
        EXPECT_FALSE(d->ShowSliceLinesOp->isChecked());
        EXPECT_EQ(d->m_InitialAlignmentTRFFileName->text(), QStringLiteral("scan-TO-anat_IA.trf"));
        EXPECT_FALSE(d->FMRVMRPosInfoBtn->isEnabled());
        EXPECT_FALSE(d->PointsInfoBtn->isEnabled());
        d->CancelBtn->click();
    }));
    EXPECT_TRUE(doc.showSliceLines);   // the DMR mode leaves it alone

    // With the main window's volume tools they reach them.
    int positionDialogs = 0;
    installTools(QString());
    // This callback is set after installTools, which does not provide one. The count proves that
    // the button inside the modal dialog reaches the main window's tools.
    g_VolumeToolsAccess.usePositionInfoDlg = [&positionDialogs] { ++positionDialogs; };
    EXPECT_TRUE(run(CoregistrationSource::DMR, [](FMRVMRCoregistrationDlg* d) {
        EXPECT_TRUE(d->FMRVMRPosInfoBtn->isEnabled());
        d->FMRVMRPosInfoBtn->click();
        d->GoBtn->click();
    }));
    EXPECT_EQ(positionDialogs, 1);
    // The name still follows the DMR file and its folder, although the tools are now installed.
    EXPECT_EQ(doc.iaTRFFileName, QStringLiteral("/dwi/scan-TO-anat_IA.trf"));
}

TEST_F(FMRVMRCoregistrationDlgTest, SourceActionsWithoutASourceDoNothingButSay)
{
    // The dialog is built directly and never shown, so its slots can be driven one by one. initDlg
    // has to be called by hand for that reason.
    FMRVMRCoregistrationDlg d(nullptr, &doc, CoregistrationSource::FMR, nullptr);
    d.initDlg();
    // "Flip slice order" without a source file builds nothing.
    d.m_FlipFMRorAMRSlices->click();
    // Neither a message nor a volume may result: ticking the box without a source is a quiet
    // change of an option.
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(doc.SecondaryVMRData.empty());
    // "To SAG..." without a source volume says why.
    d.clickedFuncVolToSAGBtn();
    // The slot was called directly because its button is disabled while there is no source volume,
    // and click() on a disabled button does nothing.
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("INFO - You must first create a volume of the AMR/FMR data using the \"Create volume\" button."));
    // "Create volume" without a source file: the builder's message.
    rec.clear();
    // The recorder was emptied just before, so the message found after this click cannot be the
    // earlier one.
    d.CreateSourceNowBtn->click();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: You must first specify a FMR/AMR file."));
    // A chosen file with another extension (case counts) is ignored.
    rec.fileAnswers.push_back(QStringLiteral("/data/run.FMR"));
    // The answer is queued before the click, since the file is asked for while the click is being
    // handled. Only the lower-case extension counts, so run.FMR leaves the field empty.
    d.BrowseFMRorAMRBtn->click();
    EXPECT_TRUE(d.m_FMRorAMRFile->text().isEmpty());
    // The matrix buttons show the document's matrices.
    doc.initialAlignmentMatrix(0, 3) = 7.0f;
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* m = qobject_cast<TransformationMatrixInfoDlg*>(w);
        ASSERT_NE(m, nullptr);
        // The 7 set at row 0, column 3 must end the first line, which shows that the dialog
        // received the document's initial alignment matrix and not a fresh identity.
        EXPECT_TRUE(m->m_TransformationValues->toPlainText().startsWith(QStringLiteral("1\t0\t0\t7\n")));
        m->reject();
    });
    d.InitialAlignmentInfoBtn->click();
    EXPECT_TRUE(dialog.ran());
}
