// The volume tools' Segmentation and Talairach commands offscreen: every
// segmentation button against its document operation called directly on a
// copy, drawing without "Apply immediately", the options dialog's presets,
// write-back, sub-space and Canny requests, the cut line in the histogram
// plot, and the inverse Talairach scaling of a segmentation (the bound
// document stays byte-identical, a refused overwrite writes nothing) and a
// TAL file that does not load.

#include "volumetools/volume_tools_dlg.h"

#include "anatomy/dialogs/segmentation_options_dlg.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "plots/plot2d_curve_sink.h"
#include "plots/plot2d_dlg.h"
#include "document/document_busy.h"
#include "tests/support/python_reference.h"
#include "spatial/dialogs/talairach_transformation_dlg.h"
#include "spatial/talairach_command.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "tests/volumetools/hemisphere_phantom.h"
#include "tests/surface/white_matter_phantom.h"
#include "surface/mesh/srf_file.h"
#include "surface/scene/surface_scene.h"
#include "anatomy/dialogs/automatic_segmentation_dlg.h"
#include "volumetools/get_integer_input_dlg.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Clicks the real buttons of the tools dialog and compares what reaches the bound document or the
// disk with expected values, in several tests with the same operation called directly on a second
// document. One fixture builds the dialog by itself around a 40-voxel cube; the other obtains it
// from a main window, with volumes opened from files. Modal dialogs are served by a check
// registered before the click that opens them, and RecordingFeedback supplies queued answers to
// questions and file choices. Field values set in a fixture reappear as literals in the tests, so
// the two must be changed together.
constexpr int kN = 40;

// Noise below 90, blobs of 150 and some voxels of 240 inside them.
TestVolume toolsVolume()
{
    TestVolume v = blobVolume(kN, kN, kN, 321u, 14, 150);
    for (int z = 0; z < kN; ++z)
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x) {
                unsigned char& b = v.data[v.at(x, y, z)];
                // The marks lie on diagonal planes through the blobs: a 150 at (10, 10, 10) has
                // the sum 30 and becomes 240, while one at (10, 10, 11) stays 150. Marked voxels
                // therefore sit next to voxels that are still inside the 100 to 200 range used by
                // the tests.
                if (b == 150 && (x + y + z) % 5 == 0)
                    b = 240;
            }
    return v;
}

// The dialog is tested without a main window. load() is also used by tests to fill a second
// document from the same file, which is what makes voxel-by-voxel comparison possible.
class SegmentationTab : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("s1.vmr");
        const TestVolume v = toolsVolume();
        ASSERT_TRUE(gSaveVMR(file, v.dimX, v.dimY, v.dimZ, v.data.data()));
        load(doc);
        dlg.bindDocument(&doc);
        dlg.init();
        // These fields are the input of the command tests: x 3 to 30, y up to 39, z 5 to 35, mark
        // 240, intensities 100 to 200. The lower y limit is not set here; the tests expect it to
        // be 0.
        dlg.m_MinXValue->setValue(3);
        dlg.m_MaxXValue->setValue(30);
        dlg.m_MaxYValue->setValue(kN + 20);   // the spin box keeps 39
        dlg.m_MinZValue->setValue(5);
        dlg.m_MaxZValue->setValue(35);
        dlg.m_NewMarkValue->setValue(240);
        dlg.m_MinIntensityValue->setValue(100);
        dlg.m_MaxIntensityValue->setValue(200);
        dlg.m_FWHM->setValue(3);
        dlg.m_SigmaFilterRangeValue->setValue(20);
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return.
    void load(CerebrixZnDoc& d)
    {
        ASSERT_TRUE(d.readVMR(file, false, true));
        // The AC-PC test expects this path back as trfSourceFile and derives its result names from
        // s1.
        d.FileName = file;
        d.TypeExtension = QStringLiteral(".vmr");
        // Half of the 40-voxel edge puts the cross inside the box on all three axes. Both
        // documents of a comparison get the same cross, so it cannot cause a difference.
        d.CrossX = 20;
        d.CrossY = 20;
        d.CrossZ = 20;
    }
    QTemporaryDir dir;
    QString file;
    RecordingFeedback rec;
    // Members are destroyed in reverse order, so the dialog goes before the document it is bound
    // to. Keep doc declared above dlg.
    CerebrixZnDoc doc;
    VolumeToolsDlg dlg;
};

TEST_F(SegmentationTab, EachButtonEqualsItsOperationOnACopy)
{
    // Minimum and maximum of x, y and z, as the spin boxes hold them after SetUp. The y maximum is
    // 39 and not the 60 that was typed, because the box stops at the last voxel.
    const int B[6] = {3, 30, 0, kN - 1, 5, 35};
    using Op = std::function<void(CerebrixZnDoc&)>;
    struct Case {
        // A pointer to member lets the table name a button without a dialog object. It is resolved
        // against dlg at the click, where the parentheses are needed because -> binds tighter than
        // .* does.
        QPushButton* Ui_VolumeToolsDlg::*button;
        const char* name;
        Op op;
    };
    // The lambdas spell out how dialog fields must arrive as arguments: 240 from the mark value,
    // 100 and 200 from the intensity range, 3 and 20 from the filter fields. The 235, 225, 255 and
    // 0.55f match no field set in SetUp, so the buttons have to supply them on their own.
    const Case cases[] = {
        {&Ui_VolumeToolsDlg::GrowRegionBtn, "grow",
         [&](CerebrixZnDoc& d) { d.growRegion(240, 100, 200, B[0], B[1], B[2], B[3], B[4], B[5], nullptr, 1, 225); }},
        {&Ui_VolumeToolsDlg::ExpandSegmentationBtn, "expand",
         [&](CerebrixZnDoc& d) { d.expandSegmentation(240, 100, 200, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::SetRangeBtn, "range",
         [&](CerebrixZnDoc& d) { d.markVoxelsInIntensityRange(240, 100, 200, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        // "Fill Box" ignores the intensity range.
        {&Ui_VolumeToolsDlg::SetRegionBtn, "fill box",
         [&](CerebrixZnDoc& d) { d.markVoxelsInBoundingBox(240, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::DilateBorderBtn, "dilate",
         [&](CerebrixZnDoc& d) { d.dilateBorder(235, 100, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::SmoothBorderBtn, "smooth border",
         [&](CerebrixZnDoc& d) { d.smoothBorder(235, 100, 240, 0.55f, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::SmoothGaussianBtn, "gaussian",
         [&](CerebrixZnDoc& d) { d.smoothGaussianVMR(false, 3, 20, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::SigmaFilterBtn, "sigma",
         [&](CerebrixZnDoc& d) { d.smoothGaussianVMR(true, 3, 20, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::PrepareReconstructionBtn, "prepare",
         [&](CerebrixZnDoc& d) { d.prepareBorderReconstruction(240, 100, 255, B[0], B[1], B[2], B[3], B[4], B[5]); }},
        {&Ui_VolumeToolsDlg::ReloadMarkedBtn, "reload marked",
         [&](CerebrixZnDoc& d) { d.reloadMarkedSegment(file, 240); }},
        {&Ui_VolumeToolsDlg::ReloadNonMarkedBtn, "reload non-marked",
         [&](CerebrixZnDoc& d) { d.reloadNonMarkedSegment(file, 240); }},
        {&Ui_VolumeToolsDlg::ReloadAllBtn, "reload all", [&](CerebrixZnDoc& d) { (void)d.readVMR(file, true, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading the file again undoes the previous case, so the order of the table does not
        // matter.
        load(doc);
        // An edit before the reloads, made on both.
        CerebrixZnDoc copy;
        load(copy);
        // Without this edit the volume in memory would equal the file, a reload would change
        // nothing and the last check of the loop would fail. The block 10 to 14 lies within the
        // tools box on every axis.
        for (CerebrixZnDoc* d : {&doc, &copy})
            d->markVoxelsInBoundingBox(240, 10, 14, 10, 14, 10, 14);
        // Taken after the edit, so only the effect of the button itself counts as a change.
        const std::vector<unsigned char> start = doc.VMRData;
        c.op(copy);
        (dlg.*c.button)->click();
        EXPECT_EQ(countDifferences(doc.VMRData, copy.VMRData), 0u);
        // Equality alone would also hold if neither the button nor the direct call did anything.
        EXPECT_GT(countDifferences(doc.VMRData, start), 0u);
    }
}

TEST_F(SegmentationTab, DrawingWithoutApplyImmediatelyStillReachesTheDocument)
{
    dlg.m_ApplyImmediately->setChecked(false);
    dlg.m_MousePenWidth->setValue(7);
    // Differs from the 240 of SetUp, so a mark value handed over earlier would be noticed.
    dlg.m_NewMarkValue->setValue(233);
    dlg.m_DrawWithMouse->click();
    EXPECT_TRUE(doc.drawWithMouse);
    EXPECT_EQ(doc.drawBrushSize, 7);
    EXPECT_EQ(doc.drawValue, 233);
    // Selecting 3D first and 2D second shows the flag in both states, whatever it was at the
    // start. The slot is called directly, so the option button has to follow without being
    // clicked.
    dlg.slotDrawWithMouseIn3D();
    EXPECT_FALSE(doc.drawIn2D);
    EXPECT_FALSE(dlg.DrawWithMouse2DOp->isChecked());
    dlg.slotDrawWithMouseIn2D();
    EXPECT_TRUE(doc.drawIn2D);
}

TEST_F(SegmentationTab, OptionsPresetWriteBackSubSpaceAndCanny)
{
    // Each value selects a particular preset: lag mode 2 checks the circular option, and blend
    // mode 1 the full result as foreground. The significance flag is shown inverted, so true
    // leaves the R value box unchecked.
    doc.mapSmoothingLagMode = 2;
    doc.mapSmoothingKeepSignificance = true;
    doc.SecondaryBlendMode = 1;
    // An ASSERT inside the lambda leaves only the lambda. This flag tells the test body that the
    // cast succeeded and the presets were reached.
    bool seen = false;
    {
        // Registered before the click further down, because a modal dialog keeps click() from
        // returning until it is closed.
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            auto* o = qobject_cast<SegmentationOptionsDlg*>(w);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->objectName(), QStringLiteral("SegmentationOptionsDlg"));
            EXPECT_EQ(o->m_Doc, &doc);
            EXPECT_EQ(o->m_MarkValue, 240);
            EXPECT_EQ(std::vector<int>(o->m_Box, o->m_Box + 6), (std::vector<int>{3, 30, 0, kN - 1, 5, 35}));
            EXPECT_TRUE(o->m_SmoothLagsCircular->isChecked());
            EXPECT_FALSE(o->m_SmoothLagsNormal->isChecked());
            EXPECT_FALSE(o->m_SmoothRValuesInCCMaps->isChecked());
            EXPECT_TRUE(o->m_FullSegmentationResultAsForeground->isChecked());
            EXPECT_FALSE(o->m_SegmentationBorderAsForeground->isChecked());
            EXPECT_TRUE(o->m_IncludeEdgeThinning->isChecked());
            EXPECT_EQ(o->EdgeFilterFWHMSpBx->value(), 3);
            seen = true;
            // Every click reverses a preset checked above. The document must then hold lag mode 1,
            // a cleared significance flag and blend mode 2.
            o->m_SmoothLagsNormal->click();
            o->m_SmoothRValuesInCCMaps->click();
            o->m_SegmentationBorderAsForeground->click();
            // Full space only changes the box within the options dialog; applying the sub-space
            // carries it to the tools. There x goes from 3..30 to 0..39, and the z maximum from 35
            // to 39.
            o->m_FullSpace->click();
            o->ApplySubSpaceBtn->click();
        });
        dlg.SegmentationOptionsBtn->click();
        EXPECT_TRUE(check.ran());
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(doc.mapSmoothingLagMode, 1);
    EXPECT_FALSE(doc.mapSmoothingKeepSignificance);
    EXPECT_EQ(doc.SecondaryBlendMode, 2);
    EXPECT_EQ(dlg.toolsBox(true).v[0], 0);
    EXPECT_EQ(dlg.toolsBox(true).v[1], kN - 1);
    EXPECT_EQ(dlg.toolsBox(true).v[5], kN - 1);
    // The options dialog is a temporary child of the tools; none may remain after it has closed.
    EXPECT_TRUE(dlg.findChildren<SegmentationOptionsDlg*>().isEmpty());

    // Canny over the handed-over box equals the direct call.
    dlg.m_MinXValue->setValue(4);
    CerebrixZnDoc copy;
    load(copy);
    // Width 5, no thinning, and the full box except for x, which starts at 4. Since doc has had no
    // voxel edit since SetUp, a fresh load is a valid starting point for the copy. The 4 shows
    // that the tools' current box is used, not the one applied in the first round.
    copy.applyCannyFilterVMR(5, false, 4, kN - 1, 0, kN - 1, 0, kN - 1, 1, nullptr);
    {
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            auto* o = qobject_cast<SegmentationOptionsDlg*>(w);
            ASSERT_NE(o, nullptr);
            o->EdgeFilterFWHMSpBx->setValue(5);
            o->m_IncludeEdgeThinning->setChecked(false);
            o->CannyFilterBtn->click();
        });
        dlg.SegmentationOptionsBtn->click();
        EXPECT_TRUE(check.ran());
    }
    EXPECT_EQ(countDifferences(doc.VMRData, copy.VMRData), 0u);
    // The filter must agree on the number of maps as well as on the voxels.
    EXPECT_EQ(doc.vmpNrOfMaps, copy.vmpNrOfMaps);
    EXPECT_EQ(dlg.VolumeToolsStackedWidgets->currentWidget(), dlg.MiniVolumeToolsPage);
}

TEST_F(SegmentationTab, AcPcButtonsFollowTheStepAndTheTransformResetsIt)
{
    for (int step : {0, 1, 2}) {
        doc.acpcStep = step;
        // acpcStep is written straight into the document, so the buttons show it only after this
        // update.
        dlg.updateVolumeTools(false);
        EXPECT_EQ(dlg.FindACBtn->isEnabled(), step == 0);
        EXPECT_EQ(dlg.FindPCBtn->isEnabled(), step == 1);
        EXPECT_EQ(dlg.ACPCTransformBtn->isEnabled(), step == 2);
    }
    // The transformation file is written beside the volume; the resampling's
    // dialog is cancelled, the step goes back to 0 in every case.
    doc.translationX = 3.0f;
    doc.rotationY = 5.0f;
    {
        const ModalCheck check = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        // The loop above ended with step 2, which leaves this button enabled.
        // QAbstractButton::click() does nothing on a disabled button, so the modal check would not
        // run from another step.
        dlg.ACPCTransformBtn->click();
        EXPECT_TRUE(check.ran());
    }
    // Present although the dialog was rejected, so writing this file does not depend on the
    // resampling being accepted.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("s1_ACPC.trf")));
    EXPECT_EQ(doc.trfSourceFile, file);
    EXPECT_EQ(doc.trfTargetFile, dir.filePath("s1_ACPC.vmr"));
    EXPECT_EQ(doc.acpcStep, 0);
    EXPECT_TRUE(dlg.FindACBtn->isEnabled());
}

TEST(CutLine, IntervalsAroundTheCutAndNothingWithoutAPlot)
{
    RecordingFeedback rec;
    VolumeToolsDlg dlg;
    // Set explicitly, since the pointer is global and this part needs the state without a plot.
    g_pHistoSmoothedPlot = nullptr;
    dlg.slotUpdateCutLineInHistoPlot(120);   // nothing to draw into
    auto* plot = new Plot2DDlg;
    g_pHistoSmoothedPlot = plot;
    dlg.slotUpdateCutLineInHistoPlot(120);
    // For a cut at 120 the first interval runs from -120 to 120 and the second starts one further,
    // at 121. The second end is expected to be 0 on this new plot, which has been given no curve.
    const SegmentIntervals& s = plot->segmentIntervals[0];
    EXPECT_EQ(s.NrOfSegIntervals, 2);
    EXPECT_EQ(s.segIntervalStart[0], -120);
    EXPECT_EQ(s.segIntervalEnd[0], 120);
    EXPECT_EQ(s.segIntervalStart[1], 121);
    EXPECT_EQ(s.segIntervalEnd[1], 0);
    EXPECT_TRUE(plot->showSegmentationInfos);
    EXPECT_TRUE(plot->segmentationInfosAvailable);
    EXPECT_FALSE(plot->xAxisZeroAtFirstInterval);
    EXPECT_EQ(plot->xAxisZeroIndex, 0);
    // Deleting the plot has to clear the global pointer, otherwise a later cut line update would
    // draw into a destroyed dialog.
    delete plot;
    EXPECT_EQ(g_pHistoSmoothedPlot, nullptr);
}

class TalairachTab : public MainWindowSuite {
protected:
    // Opens the volume, then the tools, and binds the two. Fatal assertions need a void function,
    // so a failure is reported with EXPECT and may come back as a null pointer; callers assert the
    // result before using it. The document is handed out through the reference parameter.
    VolumeToolsDlg* openTools(CerebrixZnDoc*& doc, const QString& name)
    {
        doc = window->openFile(name, false);
        EXPECT_NE(doc, nullptr);
        window->slotVolumeTools();
        auto* t = qobject_cast<VolumeToolsDlg*>(window->followedDialog(FollowedDialog::VolumeTools));
        if (t)
            t->bindDocument(doc);
        return t;
    }
    RecordingFeedback rec;
};

TEST_F(TalairachTab, InverseScalingOfASegmentationLeavesTheDocumentAsItWas)
{
    // A segmented Talairach volume: white matter marked 240 around the centre.
    const QString name = dir.filePath("s1_TAL.vmr");
    // The marked cube covers 90 to 169 on each axis, so it contains the whole central block from
    // 100 to 159 that looksLikeSegmentation counts. The volume therefore qualifies as a
    // segmentation, and the dialog is expected to preselect the segmentation options.
    std::vector<unsigned char> v(size_t(256) * 256 * 256, 60);
    for (int z = 90; z < 170; ++z)
        for (int y = 90; y < 170; ++y)
            for (int x = 90; x < 170; ++x)
                v[(size_t(z) * 256 + y) * 256 + x] = 240;
    ASSERT_TRUE(gSaveVMR(name, 256, 256, 256, v.data()));
    CerebrixZnDoc* doc = nullptr;
    VolumeToolsDlg* tools = openTools(doc, name);
    ASSERT_NE(tools, nullptr);
    const QString tal = dir.filePath("s1.tal");
    ASSERT_TRUE(doc->saveTalairachLandmarks(tal));
    tools->setTALFileName(tal);
    // An unsaved edit that must survive: some marks of 230.
    doc->markVoxelsInBoundingBox(230, 100, 110, 100, 110, 100, 110);
    // Contains the marks of 230 that are not in the file, so a command that reloaded the volume
    // from disk would fail the comparison.
    const std::vector<unsigned char> before = doc->VMRData;

    bool segmentationOptions = false;
    {
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            auto* t = qobject_cast<TalairachTransformationDlg*>(w);
            ASSERT_NE(t, nullptr);
            // Read while the dialog still exists; the test body checks the result later. It stays
            // false if the wrong dialog appears.
            segmentationOptions = t->m_SetSegmentationColorsToWhite->isChecked() && t->m_GrowRegion->isChecked() &&
                                  t->m_PrepareForReconstruction->isChecked();
            t->accept();
        });
        tools->UnTALScalingBtn->click();
        EXPECT_TRUE(check.ran());
    }
    EXPECT_TRUE(segmentationOptions);
    EXPECT_EQ(doc->VMRData, before);
    const QString result = dir.filePath("s1_UnTAL2ACPC.vmr");
    ASSERT_TRUE(QFileInfo::exists(result));
    // The result was whitened, grown and prepared: only 0 and marks remain, and it was saved.
    CerebrixZnDoc saved;
    ASSERT_TRUE(saved.readVMR(result, false, true));
    // The set reduces 256 x 256 x 256 = 16,777,216 voxels to at most 256 distinct values, so a
    // failure prints one message per wrong value and not one per voxel. The original background of
    // 60 must be gone.
    for (int value : std::set<int>(saved.VMRData.begin(), saved.VMRData.end()))
        EXPECT_TRUE(value == 0 || value >= 235) << value;
    EXPECT_EQ(doc->talairachFileName, tal);

    // A refused overwrite writes nothing and leaves the document as it was.
    const QByteArray old("an older file of that name");
    {
        // The block closes the file, which flushes the text to disk before the command looks for
        // an existing result.
        QFile f(result);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    }
    tools->bindDocument(doc);
    // The dialog itself is accepted below; this queued answer then declines the overwrite.
    rec.answers.push_back(false);
    {
        const ModalCheck check = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
        tools->UnTALScalingBtn->click();
        EXPECT_TRUE(check.ran());
    }
    QFile f(result);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(doc->VMRData, before);
}

TEST_F(TalairachTab, ScalingIntoTalairachSpaceWithASubjectTALFileEqualsTheDirectResampling)
{
    const QString name = dir.filePath("s1_ACPC.vmr");
    std::vector<unsigned char> v(size_t(256) * 256 * 256);
    // The value is 20 + (x + y/2 + z/3) % 200 with integer division, so it runs from 20 to 219.
    // Voxel (100, 50, 30) gets 20 + (100 + 25 + 10) = 155. The different slope per axis makes
    // exchanged axes visible in the result.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (unsigned char)(20 + (i % 256 + (i / 256) % 256 / 2 + i / 65536 / 3) % 200);
    ASSERT_TRUE(gSaveVMR(name, 256, 256, 256, v.data()));
    CerebrixZnDoc* doc = nullptr;
    VolumeToolsDlg* tools = openTools(doc, name);
    ASSERT_NE(tools, nullptr);
    // Subject landmarks other than the reference box.
    CerebrixZnDoc subject;
    // A reference into the document, so the assignments below change what saveTalairachLandmarks
    // writes.
    TalairachLandmarks& m = subject.landmarks();
    m.talAP = {62, 128, 128};
    m.talPP = {222, 128, 128};
    m.talSP = {128, 60, 128};
    m.talIP = {128, 164, 128};
    m.talRP = {128, 128, 66};
    m.talLP = {128, 128, 190};
    m.talPC = {152, 128, 128};
    const QString tal = dir.filePath("s1.tal");
    ASSERT_TRUE(subject.saveTalairachLandmarks(tal));
    tools->setTALFileName(tal);
    TalairachDlgValues chosen;
    {
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            auto* t = qobject_cast<TalairachTransformationDlg*>(w);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->objectName(), QStringLiteral("TalairachTransformationDlg"));
            t->m_TrilinearInterpolation->setChecked(true);
            // Read after the interpolation was chosen, so that the direct call can repeat exactly
            // what the dialog passed on.
            chosen = t->values();
            EXPECT_TRUE(chosen.trilinear);
            EXPECT_EQ(chosen.resultingFileName, QStringLiteral("s1_TAL"));
            // No voxel is above 219, so there are no marks of 240 and the segmentation options
            // stay hidden.
            EXPECT_FALSE(t->SpecialProcessingOfSegmentationFilesGrpBx->isVisible());
            t->accept();
        });
        tools->TALScalingBtn->click();
        EXPECT_TRUE(check.ran());
    }
    const QString result = dir.filePath("s1_TAL.vmr");
    ASSERT_TRUE(QFileInfo::exists(result));
    // The tools were given only a file name; the command itself must load the landmarks into the
    // document. The voxels, in contrast, must remain those of the input.
    EXPECT_EQ(doc->landmarks(), m);
    EXPECT_EQ(doc->VMRData, v);
    // The same resampling called on the document directly.
    CerebrixZnDoc direct;
    ASSERT_TRUE(direct.readVMR(name, false, true));
    direct.FileName = name;
    ASSERT_TRUE(direct.loadTalairachLandmarks(tal));
    direct.trilinearInterpolation = chosen.trilinear;
    direct.cubicSplineInterpolation = chosen.cubicSpline;
    // The document keeps this choice as a number, the dialog as a flag.
    direct.sincInterpolation = chosen.sinc ? 1 : 0;
    direct.sincKernelSize = chosen.sincRadius;
    const QString reference = dir.filePath("reference.vmr");
    ASSERT_TRUE(direct.applyTALAndExportVMR(reference, false, QStringLiteral("NoName"), 256));
    // Both results are read back from disk, so each has passed through saving and loading and only
    // the resampling can differ.
    CerebrixZnDoc a, b;
    ASSERT_TRUE(a.readVMR(result, false, true));
    ASSERT_TRUE(b.readVMR(reference, false, true));
    EXPECT_EQ(countDifferences(a.VMRData, b.VMRData), 0u);
}

TEST_F(TalairachTab, ATALFileThatDoesNotLoadChangesNothing)
{
    const QString name = dir.filePath("s2.vmr");
    // The temporary vector lives until the end of the full expression, so its pointer stays valid
    // during the save.
    ASSERT_TRUE(gSaveVMR(name, 64, 64, 64, std::vector<unsigned char>(size_t(64) * 64 * 64, 80).data()));
    CerebrixZnDoc* doc = nullptr;
    VolumeToolsDlg* tools = openTools(doc, name);
    ASSERT_NE(tools, nullptr);
    // The suffix is one the tools accept, as the good file below shows, so the refusal comes from
    // the content.
    const QString bad = dir.filePath("broken.TAL");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a landmark file\n");
    }
    // Landmarks and option are recorded before the attempt, because their starting values are not
    // fixed by this test.
    const TalairachLandmarks marks = doc->landmarks();
    const bool subject = tools->m_UseSubjectTALPoints->isChecked();
    // Served to the file choice that the button opens.
    rec.fileAnswers.push_back(bad);
    tools->LoadTALPointsBtn->click();
    EXPECT_TRUE(tools->talFileName().isEmpty());
    EXPECT_TRUE(doc->talairachFileName.isEmpty());
    EXPECT_EQ(doc->landmarks(), marks);
    EXPECT_EQ(tools->m_UseSubjectTALPoints->isChecked(), subject);
    EXPECT_TRUE(tools->m_TalairachFileName->text().isEmpty());

    // A good file (any letter case of the suffix) is taken and shown with the partial grid.
    const QString good = dir.filePath("s2.TAL");
    ASSERT_TRUE(doc->saveTalairachLandmarks(good));
    rec.fileAnswers.push_back(good);
    tools->LoadTALPointsBtn->click();
    EXPECT_EQ(tools->talFileName(), good);
    EXPECT_EQ(doc->talairachFileName, good);
    EXPECT_TRUE(tools->m_UseSubjectTALPoints->isChecked());
    EXPECT_TRUE(tools->m_ShowPartialTALGrid->isChecked());
}

TEST_F(TalairachTab, AutomaticSegmentationFromTheButtonAsksForTheCutAndWritesBesideTheInput)
{
    const QString name = dir.filePath("s1_TAL.vmr");
    const std::vector<unsigned char> v = phantom(false);
    ASSERT_TRUE(gSaveVMR(name, N, N, N, v.data()));
    const QString mask = dir.filePath("BrainTalMask.vmr");
    QString out;
    ASSERT_TRUE(runPython(kMaskWriter, out, {mask})) << out.toStdString();
    CerebrixZnDoc* doc = nullptr;
    VolumeToolsDlg* tools = openTools(doc, name);
    ASSERT_NE(tools, nullptr);
    int waited = 0;
    // Replaces the pauses of the command with a counter, so the test adds up the waiting time
    // without spending it. The lambda refers to a local variable, which is why the hook is cleared
    // at the end.
    VolumeToolsDlg::autoSegmentationWait = [&](int ms) { waited += ms; };
    // An unsaved edit: the normal end reloads the input file.
    doc->markVoxelsInBoundingBox(0, 0, 5, 0, 5, 0, 5);

    // Lives outside the options block because it is created inside the first check but evaluated
    // after that block.
    std::unique_ptr<ModalCheck> cutQuestion;
    bool asked = false;
    {
        const ModalCheck options = whenModalShows([&](QWidget* w) {
            auto* o = qobject_cast<AutomaticSegmentationDlg*>(w);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->objectName(), QStringLiteral("AutomaticSegmentationDlg"));
            o->BrainMaskFileEd->setText(mask);
            o->m_NrOfSigmaFilterApplications->setValue(1);
            o->m_CreateWMSRF->setChecked(false);
            // The question appears while the click on Go is still being processed inside the outer
            // check, so its own check must be registered before that click.
            cutQuestion.reset(new ModalCheck(whenModalShows([&](QWidget* q) {
                auto* g = qobject_cast<GetIntegerInputDlg*>(q);
                ASSERT_NE(g, nullptr);
                EXPECT_EQ(g->objectName(), QStringLiteral("GetIntegerInputDlg"));
                EXPECT_EQ(g->windowTitle(), QStringLiteral("Cerebrix ZN"));
                EXPECT_EQ(g->GetInputLbl->text(), QStringLiteral("Accept or adjust white/grey matter cut value:"));
                EXPECT_EQ(g->ValueSpinBox->minimum(), 20);
                EXPECT_EQ(g->ValueSpinBox->maximum(), 220);
                // The proposal is estimated from the phantom, so 144 to 156 is accepted. The 148
                // entered next lies within the limits of 20 and 220 and takes the path of an
                // adjusted value.
                EXPECT_NEAR(g->ValueSpinBox->value(), 150, 6);
                asked = true;
                g->ValueSpinBox->setValue(148);
                g->OkBtn->click();
            }, 120000)));
            o->GoBtn->click();
        });
        tools->AutoSegmentationBtn->click();
        EXPECT_TRUE(options.ran());
    }
    // The pointer stays null if the outer check returned early, so it is tested before use.
    ASSERT_TRUE(cutQuestion && cutQuestion->ran());
    EXPECT_TRUE(asked);
    for (const char* suffix : {"_LH_WM.vmr", "_RH_WM.vmr"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("s1_TAL") + suffix))) << suffix;
    // Equal to the file again: the block set to 0 beforehand has disappeared with the reload.
    EXPECT_EQ(doc->VMRData, v);
    EXPECT_TRUE(tools->isVisible());
    // The global flags, the busy state and the temporary mask must all be back to rest, since
    // later commands share them.
    EXPECT_EQ(g_StopComputations, 0);
    EXPECT_FALSE(g_ProcessEvents);
    EXPECT_FALSE(isDocumentBusy(doc));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("TempSigmaMask.vmr")));
    // Three pauses of 2000 and two of 1000 give 8000.
    EXPECT_EQ(waited, 2000 * 3 + 1000 * 2);
    VolumeToolsDlg::autoSegmentationWait = nullptr;
}

// The automatic segmentation's mesh steps on a white-matter phantom: the
// volume tools open the 3D view, the document rebuilds the boundary into it
// and saves the mesh; the file reads back as a surface of the blob's genus.
TEST_F(TalairachTab, SegmentationMeshStepsBuildAndSaveTheBoundaryMesh)
{
    const WhiteMatterPhantom blob(0.5, false);
    const QString name = dir.filePath("wm.vmr");
    ASSERT_TRUE(gSaveVMR(name, blob.n, blob.n, blob.n, blob.voxels.data()));
    CerebrixZnDoc* doc = nullptr;
    VolumeToolsDlg* tools = openTools(doc, name);
    ASSERT_NE(tools, nullptr);
    tools->slotSurfaceModule();
    ASSERT_TRUE(doc->Has3DView);
    SurfaceScene* scene = sceneOfView(doc->Linked3DView.data());
    // The view must be open before the boundary is rebuilt, because the mesh is looked up in its
    // scene.
    ASSERT_NE(scene, nullptr);
    doc->reconstructBoundary(400000);
    ASSERT_NE(scene->current(), nullptr) << rec.lastMessageText().toStdString();
    // Kept to compare with the file, so that lost or added vertices are noticed on reading back.
    const int vertices = scene->current()->nrOfVertices;
    EXPECT_GT(vertices, 500);
    const QString srf = dir.filePath("wm_LH_RECO.srf");
    ASSERT_TRUE(doc->saveMesh(srf)) << rec.lastMessageText().toStdString();
    SurfaceMesh back;
    SrfExtras extras;
    QString why;
    ASSERT_TRUE(readSrfFile(srf, back, extras, why)) << why.toStdString();
    EXPECT_EQ(back.nrOfVertices, vertices);
    // Vertices minus edges plus faces is 2 for one closed surface without a handle. A handle would
    // lower it to 0, and a second separate closed surface would raise it to 4.
    const SurfaceTopology topology = surfaceTopology(back);
    EXPECT_EQ(topology.euler, 2) << describe(topology);   // one blob without a handle
}

}  // namespace
