// The FMR preprocessing dialog and its option dialogs offscreen, driven by
// object name: layouts, unit conversions, the names it keeps up to date, the
// values read after "GO" and the refusals of unusable names and resolutions.
#include "preprocessing/dialogs/fmr_preprocessing_dlg.h"
#include "preprocessing/dialogs/motion_correction_options_dlg.h"
#include "preprocessing/dialogs/pixel_resolution_from_fov_dlg.h"
#include "preprocessing/dialogs/slice_scan_order_dlg.h"
#include "preprocessing/dialogs/transform_amr_images_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/functional_project.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Looks a widget up by object name and type anywhere below the dialog. A wrong name or type
// records a failure that prints the name, but the test runs on with the null pointer, so a caller
// that uses the result directly will crash after the message.
template <class W>
W* child(QWidget& dlg, const char* name)
{
    W* w = dlg.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Gives an empty string when the file cannot be opened, so a missing project file shows up as a
// failed contains() check. Latin-1 turns each byte into one character, so no byte is lost in
// decoding.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A 64 x 64 functional project of 30 slices and 200 volumes in a temporary folder.
struct FmrProject {
    // Declared before the document, so it is destroyed after it and the folder still exists for as
    // long as the document does.
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    FmrProject()
    {
        describeProject(doc, dir.path(), "run1", ".fmr", {64, 64, 30, 200}, 1);
        // Milliseconds. Together with the 3 mm pixels below, this is what the expected conversions
        // rest on: 3 s is one data point, and 4 mm is 1.33333 pixels.
        doc.TR = 3000;
        doc.InterSliceTime = 100;
        doc.InplaneResolutionX = doc.InplaneResolutionY = 3;
        doc.SliceThickness = 4;
        // Thickness 4 and gap 1 add up to the slice distance of 5 that is expected once the voxel
        // resolution is verified.
        doc.SliceGap = 1;
        // Type 1 is the FFT method, which puts the THPFFT part into the proposed names.
        doc.hpfType = 1;
    }
};

// Opens the dialog the way its users do: the fields are filled from the document first, then
// init() runs on the filled fields. The dialog goes on working with the document, so the project
// must be declared before this object and outlive it.
struct OpenDialog {
    FMRPreprocessingDlg dlg;
    explicit OpenDialog(CerebrixZnDoc& doc)
    {
        dlg.fillFromDocument(doc);
        dlg.init();
    }
    // Short form of child() for this dialog. The type argument matters, because a name that exists
    // with another widget class is not found.
    template <class W>
    W* at(const char* name) { return child<W>(dlg, name); }
};

}  // namespace

TEST(FMRPreprocessingDlg, OpensBasicAndTogglesToAdvanced)
{
    FmrProject p;
    OpenDialog o(p.doc);
    EXPECT_EQ(o.dlg.objectName(), "FMRPreprocessingDlg");
    EXPECT_EQ(o.dlg.windowTitle(), " FMR Data Preprocessing");
    // isVisible() is true for a child when its window is shown too, so without this call the
    // visibility checks below would fail in both layouts.
    o.dlg.show();
    auto* advanced = o.at<QPushButton>("AdvancedBtn");
    EXPECT_EQ(advanced->text(), " Advanced >> ");
    EXPECT_FALSE(o.at<QWidget>("MotionCorrectionGrpBx")->isVisible());
    EXPECT_TRUE(o.at<QWidget>("PreprocessingOptionsGrpBx")->isVisible());
    advanced->click();
    EXPECT_EQ(advanced->text(), " Advanced << ");
    // The advanced layout is checked group by group, and the group's name is printed on failure
    // because the loop shares one assertion.
    for (const char* g : {"GeneralInformationGrpBx", "VoxelResolutionGrpBx", "TimeResolutionGrpBx",
                          "OutputFileOptionsGrpBx", "SliceScanTimeCorrectionGrpBx", "MotionCorrectionGrpBx",
                          "SpatialSmoothingParamsGrpBx", "TemporalSmoothingParamsGrpBx"})
        EXPECT_TRUE(o.at<QWidget>(g)->isVisible()) << g;
    EXPECT_EQ(o.at<QLineEdit>("m_NrOfSlices")->text(), "30");
    // Default chain: slice timing (cubic, ascending, interleaved), trilinear MC, trend + FFT 3 cycles.
    EXPECT_EQ(o.at<QLineEdit>("m_NewSTCPrefix")->text(), "run1_SCCAI_3DMCT_LTR_THPFFT3c-");
    // The proposed file name is the prefix with its trailing dash replaced by the extension.
    EXPECT_EQ(o.at<QLineEdit>("m_NewFMRFileName")->text(), "run1_SCCAI_3DMCT_LTR_THPFFT3c.fmr");
}

TEST(FMRPreprocessingDlg, ConvertsUnitsWhenResolutionIsNotVerified)
{
    FmrProject p;
    OpenDialog o(p.doc);
    // 3 s at TR 3000 is 1 data point; toggling temporal filtering keeps 1.
    EXPECT_EQ(o.at<QLineEdit>("m_TemporalSmoothingFWHMValue")->text(), "1");
    EXPECT_TRUE(o.at<QRadioButton>("m_TemporalSmoothingFWHMInDataPoints")->isChecked());
    // Off and on again. The value must not be converted a second time on the way: 3 s became 1
    // data point once, and another division by the TR would give 0.333333.
    o.at<QCheckBox>("m_PerformTemporalFiltering")->click();
    o.at<QCheckBox>("m_PerformTemporalFiltering")->click();
    EXPECT_EQ(o.at<QLineEdit>("m_TemporalSmoothingFWHMValue")->text(), "1");
    // 4 mm over 3 mm pixels is 1.33333 px.
    o.at<QCheckBox>("m_PerformSpatialFiltering")->click();
    // With an unverified voxel resolution the smoothing width is offered in pixels, so the 4 mm
    // start value has already been divided by the 3 mm pixel size.
    EXPECT_TRUE(o.at<QCheckBox>("m_SpatialGaussInPixel")->isChecked());
    EXPECT_FALSE(o.at<QCheckBox>("m_SpatialGaussInMm")->isChecked());
    EXPECT_EQ(o.at<QLineEdit>("m_SpatialSmoothingFWHMValue")->text(), "1.33333");
    // The conversion reads the text of the field, not a stored exact value, so the rounding to six
    // digits carries over: 1.33333 * 3 = 3.99999 and not 4.
    o.at<QCheckBox>("m_SpatialGaussInMm")->click();   // from the shown 1.33333
    EXPECT_EQ(o.at<QLineEdit>("m_SpatialSmoothingFWHMValue")->text(), "3.99999");
    // Seconds again: 1 data point at TR 3000 is 3 s.
    o.at<QRadioButton>("m_TemporalSmoothingFWHMInSeconds")->click();
    EXPECT_EQ(o.at<QLineEdit>("m_TemporalSmoothingFWHMValue")->text(), "3");
}

TEST(FMRPreprocessingDlg, FrequencyDomainForces2D)
{
    FmrProject p;
    OpenDialog o(p.doc);
    o.at<QCheckBox>("m_PerformSpatialFiltering")->click();
    // Choosing the frequency domain checks 2D and unchecks the space domain in the same click.
    o.at<QCheckBox>("m_SpatialSmoothingInFrequencyDomain")->click();
    EXPECT_TRUE(o.at<QCheckBox>("m_SpatialSmoothingIn2D")->isChecked());
    EXPECT_FALSE(o.at<QCheckBox>("m_SpatialSmoothingInSpaceDomain")->isChecked());
    // Asking for 3D while the frequency domain is active has no lasting effect: the 2D box comes
    // back checked and 3D stays off.
    o.at<QCheckBox>("m_SpatialSmoothingIn3D")->click();
    EXPECT_TRUE(o.at<QCheckBox>("m_SpatialSmoothingIn2D")->isChecked());
    EXPECT_FALSE(o.at<QCheckBox>("m_SpatialSmoothingIn3D")->isChecked());
    // The name part carries the width with two decimals, so the 1.33333 in the field appears as
    // 1.33, followed by its unit.
    EXPECT_TRUE(o.at<QLineEdit>("m_NewSTCPrefix")->text().contains("_FD2DSS1.33px"));
    // High-pass checks and locks the trend; unchecking frees it.
    auto* trend = o.at<QCheckBox>("m_LinearTrendRemoval");
    // High-pass filtering is on when the dialog opens, so the first click turns it off and frees
    // the trend box. The second click below turns it on and locks the box again.
    o.at<QCheckBox>("m_TemporalHighPassFilter")->click();
    EXPECT_TRUE(trend->isEnabled());
    o.at<QCheckBox>("m_TemporalHighPassFilter")->click();
    EXPECT_TRUE(trend->isChecked());
    EXPECT_FALSE(trend->isEnabled());
}

TEST(FMRPreprocessingDlg, VerifiedWritesTheProjectAndRefusesNonNumbers)
{
    FmrProject p;
    RecordingFeedback rec;
    OpenDialog o(p.doc);
    // Editing a size is not enough to verify it; the box stays off until the user clicks it.
    o.at<QLineEdit>("m_InplaneVoxelSizeX")->setText("3.5");
    EXPECT_FALSE(o.at<QCheckBox>("m_VoxelResolutionVerified")->isChecked());
    // The click takes the field texts into the document and writes the project file, which is why
    // the checks below look at both.
    o.at<QCheckBox>("m_VoxelResolutionVerified")->click();
    EXPECT_FLOAT_EQ(p.doc.InplaneResolutionX, 3.5f);
    // Derived while storing: slice thickness 4 plus gap 1.
    EXPECT_FLOAT_EQ(p.doc.SliceDistance, 5.0f);
    EXPECT_TRUE(p.doc.VoxelResolutionVerified);
    // Read back from disk, since the document in memory alone would not show that the project was
    // saved.
    const QString file = readAll(p.doc.FileName);
    EXPECT_TRUE(file.contains(QRegularExpression("InplaneResolutionX:\\s+3.5"))) << file.toStdString();
    EXPECT_TRUE(file.contains(QRegularExpression("VoxelResolutionVerified:\\s+1")));

    // TR "abc" is no time: refused, nothing stored, the box stays off.
    o.at<QLineEdit>("m_SliceTimeCorrectionTR")->setText("abc");
    o.at<QCheckBox>("m_TimeResolutionVerified")->click();
    EXPECT_FALSE(o.at<QCheckBox>("m_TimeResolutionVerified")->isChecked());
    // A refused value leaves the document as it was: the TR is still the 3000 from the fixture and
    // the verified flag is not set.
    EXPECT_FLOAT_EQ(p.doc.TR, 3000.0f);
    EXPECT_FALSE(p.doc.TimeResolutionVerified);
    EXPECT_TRUE(rec.hasMessageContaining("TR must be a number above 0"));
}

// Each click below changes one default, so the values read at the end tell the changed settings
// from the untouched ones. Spatial smoothing, for example, is never clicked and must come back
// false.
TEST(FMRPreprocessingDlg, ValuesAfterGoAndRefusedNames)
{
    FmrProject p;
    RecordingFeedback rec;
    OpenDialog o(p.doc);
    o.at<QCheckBox>("m_PerformMeanIntensityAdjustment")->click();
    o.at<QRadioButton>("m_SincInterpolationForSCOp")->click();
    // Ascending and descending exclude each other, so this click also clears ascending.
    // Interleaving is a separate choice and stays on.
    o.at<QCheckBox>("m_DescendingSliceSampling")->click();
    o.at<QRadioButton>("MCTrilinAndSincInterpolationOp")->click();
    // The box starts checked, so one click switches reduced data off and mcReducedData is expected
    // to be false.
    o.at<QCheckBox>("m_MCReducedData")->click();
    o.at<QCheckBox>("m_TemporalGaussianSmoothing")->click();
    // The unit stays at cycles in the time course, so this means 4 cycles and is read back with
    // unit 1.
    o.at<QLineEdit>("m_TemporalHighPassFilterValue")->setText("4");

    // A typed name with a folder is refused with a message; the dialog stays.
    o.at<QLineEdit>("m_NewFMRFileName")->setText("../elsewhere.fmr");
    o.at<QPushButton>("GoBtn")->click();
    // Rejected is also the result of a dialog that has not finished yet, so this shows that GO did
    // not accept it.
    EXPECT_EQ(o.dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(rec.hasMessageContaining("folder separator"));
    // The prefix is emptied while the file name is made valid, so the refusal that follows comes
    // from the prefix alone.
    o.at<QLineEdit>("m_NewSTCPrefix")->clear();
    o.at<QLineEdit>("m_NewFMRFileName")->setText("out.fmr");
    o.at<QPushButton>("GoBtn")->click();
    EXPECT_TRUE(rec.hasMessageContaining("empty"));
    o.at<QLineEdit>("m_NewSTCPrefix")->setText("out-");
    o.at<QPushButton>("GoBtn")->click();
    EXPECT_EQ(o.dlg.result(), QDialog::Accepted);

    // Taken as a copy, so the overwrite choice made further down does not change what is checked
    // here.
    const FMRPreprocessingValues v = o.dlg.values();
    EXPECT_TRUE(v.meanIntensity);
    EXPECT_TRUE(v.sliceTiming);
    EXPECT_TRUE(v.motionCorrection);
    EXPECT_FALSE(v.spatial);
    // Sinc interpolation for the slice timing is number 2, while the combined trilinear and sinc
    // choice for motion correction is number 1 in its own numbering.
    EXPECT_EQ(v.sliceInterpolation, 2);
    EXPECT_FALSE(v.ascending);
    EXPECT_TRUE(v.descending);
    EXPECT_TRUE(v.interleaved);
    EXPECT_FALSE(v.interleaved2);
    EXPECT_EQ(v.mcInterpolation, 1);
    EXPECT_FALSE(v.mcReducedData);
    EXPECT_EQ(v.mcMaxNrOfIterations, 100);
    EXPECT_TRUE(v.highPass);
    EXPECT_FLOAT_EQ(v.highPassValue, 4.0f);
    EXPECT_EQ(v.highPassUnit, 1);
    EXPECT_TRUE(v.gaussTemporal);
    EXPECT_FALSE(v.temporalInSecs);
    // The temporal filter width was never typed: it is the 3 s start value converted to 1 data
    // point at a TR of 3000.
    EXPECT_FLOAT_EQ(v.temporalFWHM, 1.0f);
    EXPECT_FLOAT_EQ(v.TR, 3000.0f);
    EXPECT_EQ(v.newSTCPrefix, "out-");
    EXPECT_EQ(v.newFMRFileName, "out.fmr");

    // Overwrite: the document's own names, no new project file.
    o.at<QCheckBox>("m_OverwriteSTC")->click();
    // The prefix falls back to the document's own name and the field is locked, so the "out-"
    // typed before no longer counts.
    EXPECT_EQ(o.at<QLineEdit>("m_NewSTCPrefix")->text(), "run1-");
    EXPECT_FALSE(o.at<QLineEdit>("m_NewSTCPrefix")->isEnabled());
    EXPECT_TRUE(o.dlg.values().newFMRFileName.isEmpty());
    EXPECT_TRUE(o.dlg.values().overwrite);
}

TEST(FMRPreprocessingDlg, SliceOrderDialogSetsInterleaved2)
{
    FmrProject p;
    // Must be set before the dialog is opened, because the slice count is taken over from the
    // document at that point.
    p.doc.NrOfSlices = 6;
    OpenDialog o(p.doc);
    // Registered before the click that opens the dialog, because the click does not return until
    // the modal dialog has been closed. The handler therefore has to end by pressing a button.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* order = qobject_cast<SliceScanOrderDlg*>(w);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->objectName(), "SliceScanOrderDlg");
        order->m_DescendingSliceSampling->click();
        order->m_InterleavedSliceSampling2->click();
        QStringList labels;
        for (int i = 0; i < order->m_SliceOrderList->count(); ++i)
            labels << order->m_SliceOrderList->item(i)->text();
        // Item i belongs to slice i + 1 and tells when that slice is scanned. Read that way, the
        // order over 6 slices is 5, 3, 1 and then 6, 4, 2: downwards in steps of two, starting one
        // below the top.
        EXPECT_EQ(labels.join(','), "Scan: 3,Scan: 6,Scan: 2,Scan: 5,Scan: 1,Scan: 4");
        order->OkBtn->click();
    });
    o.at<QPushButton>("SSTCOptionsBtn")->click();
    // Without this check the test could pass the handler by: if no dialog appeared, none of the
    // expectations inside it would have run.
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(o.dlg.m_Interleaved2);
    // The main dialog has one box for both interleaved orders, so the box is renamed to show which
    // one is active.
    EXPECT_EQ(o.at<QCheckBox>("m_InterleavedSliceSampling")->text(), "Interleaved 2");
    EXPECT_TRUE(o.at<QCheckBox>("m_DescendingSliceSampling")->isChecked());
    EXPECT_TRUE(o.at<QLineEdit>("m_NewSTCPrefix")->text().startsWith("run1_SCCDI2_"));
}

TEST(FMRPreprocessingDlg, MotionOptionsReadBackAndHighPassOptions)
{
    FmrProject p;
    OpenDialog o(p.doc);
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* mc = qobject_cast<MotionCorrectionOptionsDlg*>(w);
        ASSERT_NE(mc, nullptr);
        EXPECT_EQ(mc->m_ReferenceVolume->value(), 1);
        // The upper limit is the number of volumes in the project, as the reference must be one of
        // them.
        EXPECT_EQ(mc->m_ReferenceVolume->maximum(), 200);
        EXPECT_EQ(mc->m_MaxNrOfIterations->text(), "100");
        // The iteration limit is a text field, so the read-back has to turn "150" into the number
        // checked below.
        mc->m_MaxNrOfIterations->setText("150");
        mc->m_ReferenceVolume->setValue(7);
        mc->m_Force2DMotionCorrection->setChecked(true);
        mc->OkBtn->click();
    });
    o.at<QPushButton>("MCOptionsBtn")->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(o.dlg.m_MCMaxNrOfIterations, 150);
    EXPECT_EQ(o.dlg.values().mcReferenceVolume, 7);
    EXPECT_TRUE(o.dlg.values().mcForce2D);

    // GLM-Fourier chosen in the high-pass options: no trend part, its own label and count.
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* radio = w->findChild<QRadioButton*>("UseFourierBasisOp");
        ASSERT_NE(radio, nullptr);
        radio->click();
        w->findChild<QPushButton*>("OkBtn")->click();
    });
    o.at<QPushButton>("HighPassFilterOptionsBtn")->click();
    EXPECT_TRUE(dialog2.ran());
    // The chosen method is written straight to the document, not just kept in the dialog's values.
    EXPECT_EQ(p.doc.hpfType, 2);
    EXPECT_EQ(o.at<QLabel>("HighPassFilterUnitLbl")->text(), "sines/cosines");
    // The trend box was checked on opening; choosing the Fourier basis clears it, and the LTR part
    // leaves the name with it.
    EXPECT_FALSE(o.at<QCheckBox>("m_LinearTrendRemoval")->isChecked());
    EXPECT_TRUE(o.at<QLineEdit>("m_NewSTCPrefix")->text().endsWith("_THPGLMF3c-"));
}

TEST(MotionCorrectionOptionsDlg, TargetRunClampsTheReferenceVolume)
{
    QTemporaryDir dir;
    // The upper-case extension is deliberate: the target run must be accepted all the same.
    const QString target = dir.filePath("run2.FMR");
    {
        CerebrixZnDoc run2;   // another run of 50 volumes, written by the project writer
        run2.TypeExtension = ".fmr";
        run2.FileName = target;
        run2.Prefix = "run2";
        run2.DataStorageFormat = 2;
        run2.NrOfVolumes = 50;
        run2.NrOfSlices = 2;
        run2.ResolutionX = 4;
        run2.ResolutionY = 3;
        // saveFMRFile() returns 0 on failure. Stopping here keeps a failed write from looking like
        // a dialog that cannot read its target. The document goes out of scope next, so the dialog
        // has just the file to go by.
        ASSERT_NE(run2.saveFMRFile(), 0);
    }
    CerebrixZnDoc doc;
    RecordingFeedback rec;
    MotionCorrectionOptionsDlg dlg(nullptr, "MotionCorrectionOptionsDlg", true);
    dlg.doc = &doc;
    dlg.m_ReferenceVolume->setRange(1, 100);
    // A value above the target's 50 volumes, so that lowering the maximum has to pull the value
    // down from 80 to 50 as well.
    dlg.m_ReferenceVolume->setValue(80);
    // The dialog is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the box would appear if the dialog were shown.
    EXPECT_FALSE(dlg.MakeRefAMRFromAlignedT1FMROp->isVisibleTo(&dlg));

    rec.fileAnswers = {target};   // the extension is compared in lower case
    dlg.m_TargetFMRForIntraSessionAlignment->click();
    EXPECT_TRUE(dlg.m_TargetFMRForIntraSessionAlignment->isChecked());
    EXPECT_EQ(dlg.m_IntraSessionTargetFMR->text(), target);
    EXPECT_EQ(dlg.m_ReferenceVolume->maximum(), 50);
    EXPECT_EQ(dlg.m_ReferenceVolume->value(), 50);

    // A target whose header cannot be read leaves the range as it is.
    QFile(dir.filePath("broken.fmr")).open(QIODevice::WriteOnly);
    // Widened again, because after the first target the maximum is 50 and an unchanged range could
    // not be told from a newly set one.
    dlg.m_ReferenceVolume->setRange(1, 100);
    rec.fileAnswers = {dir.filePath("broken.fmr")};
    dlg.BrowseTargetFMRBtn->click();
    EXPECT_EQ(dlg.m_ReferenceVolume->maximum(), 100);

    // The last extension is .bak, although .fmr occurs within the name. After this choice the
    // target box is off again.
    rec.fileAnswers = {dir.filePath("run2.fmr.bak")};
    dlg.BrowseTargetFMRBtn->click();
    EXPECT_FALSE(dlg.m_TargetFMRForIntraSessionAlignment->isChecked());

    // Cancelling the T1 file dialog switches the alignment off again.
    dlg.AlignT1SaturatedFMROp->click();
    EXPECT_FALSE(dlg.AlignT1SaturatedFMROp->isChecked());
    rec.fileAnswers = {dir.filePath("firstvol.fmr")};
    dlg.AlignT1SaturatedFMROp->click();
    EXPECT_TRUE(dlg.AlignT1SaturatedFMROp->isChecked());
    // Accepting a file also checks the option to create a reference AMR; the test never clicks
    // that box itself.
    EXPECT_TRUE(dlg.MakeRefAMRFromAlignedT1FMROp->isChecked());
    EXPECT_EQ(dlg.T1SourceFMR->text(), dir.filePath("firstvol.fmr"));
}

TEST(PixelResolutionFromFOVDlg, SquareFieldOfViewAndPixelSizes)
{
    PixelResolutionFromFOVDlg dlg(nullptr, "PixelResolutionFromFOVDlg", true);
    EXPECT_EQ(dlg.windowTitle(), "Compute Inplane Resolution from FOV");
    // With the last argument false the given 3 mm sizes are not used: the field of view starts at
    // 200, and 200 / 64 gives 3.125.
    fillPixelResolutionFromFOVDlg(dlg, 64, 64, 3.0f, 3.0f, false);
    EXPECT_EQ(dlg.m_FOVX->value(), 200);
    EXPECT_EQ(dlg.m_PixelSizeX->text(), "3.125");
    // A change in X is copied to Y, so both pixel sizes become 230 / 64 = 3.59375.
    dlg.m_FOVX->setValue(230);
    EXPECT_EQ(dlg.m_FOVY->value(), 230);
    EXPECT_EQ(dlg.m_PixelSizeX->text(), "3.59375");
    EXPECT_EQ(dlg.m_PixelSizeY->text(), "3.59375");
    // Y can differ from X: changing it leaves X at 230 and recomputes its own size, 192 / 64 = 3.
    dlg.m_FOVY->setValue(192);
    EXPECT_EQ(dlg.m_FOVX->value(), 230);
    EXPECT_EQ(dlg.m_PixelSizeY->text(), "3");
    // Out-of-range entries are moved to the nearest limit, 1024 at the top and 8 at the bottom.
    dlg.m_FOVX->setValue(5000);
    EXPECT_EQ(dlg.m_FOVX->value(), 1024);
    dlg.m_FOVX->setValue(1);
    EXPECT_EQ(dlg.m_FOVX->value(), 8);
    // With the last argument true the field of view is worked out from the sizes: 64 * 3.5 = 224.
    fillPixelResolutionFromFOVDlg(dlg, 64, 64, 3.5f, 3.5f, true);
    EXPECT_EQ(dlg.m_FOVX->value(), 224);

    TransformAMRImagesDlg resize(nullptr, "TransformAMRImagesDlg", true);
    fillTransformAMRImagesDlg(resize, 64, 80);
    EXPECT_EQ(resize.m_OldHeight->value(), 80);
    resize.m_NewWidth->setValue(1);
    EXPECT_EQ(resize.m_NewWidth->value(), 2);
    resize.m_NewHeight->setValue(40000);
    const TransformAMRImagesValues v = transformAMRImagesValues(resize);
    EXPECT_EQ(v.newHeight, 32000);
    // Neither this nor the threshold comes from the bare form, which has the box unchecked and the
    // field empty; the fill function sets both.
    EXPECT_TRUE(v.bilinear);
    EXPECT_FLOAT_EQ(v.backgroundThreshold, 40.0f);
}

TEST(FMRPreprocessingDlg, FindsTheFirstVolumeProjectOfTheLinkedAMR)
{
    FmrProject p;
    // The project looked for has the same name without the "_as_anat" part and with the .fmr
    // extension, in the folder of the document.
    p.doc.LoadAMRFile = "run1_firstvol_as_anat.amr";
    {
        // The search runs while the dialog opens, so a second dialog is needed after the file has
        // been created.
        OpenDialog o(p.doc);   // no such project in the folder yet
        EXPECT_FALSE(o.dlg.m_MCAlignT1FirstVolume);
    }
    // An empty file is enough, as the lookup does not need a readable header.
    QFile companion(p.dir.filePath("run1_firstvol.fmr"));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
    companion.close();
    OpenDialog o(p.doc);
    EXPECT_TRUE(o.dlg.m_MCAlignT1FirstVolume);
    EXPECT_TRUE(o.dlg.m_MCCreateReferenceAMR);
    EXPECT_EQ(o.dlg.m_MCT1FirstVolumeFMRFile, p.dir.filePath("run1_firstvol.fmr"));
    const FMRPreprocessingValues v = o.dlg.values();
    EXPECT_TRUE(v.mcAlignT1FirstVolume);
    EXPECT_EQ(v.mcT1FirstVolumeFMRFile, p.dir.filePath("run1_firstvol.fmr"));
}
