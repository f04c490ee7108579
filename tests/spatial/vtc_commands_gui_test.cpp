// The main window's VTC and VDW creation and VTC link commands: what they
// copy into the document's creation settings (through a recording runner),
// the overwrite question, and a whole run from the choice of the run to the
// linked Talairach-space VTC on screen.
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/dialogs/vtc_preprocessing_dlg.h"
#include "spatial/dialogs/link_vtc_dlg.h"
#include "spatial/dialogs/vtc_creation_dlg.h"
#include "spatial/tal_file.h"
#include "spatial/trf_file.h"
#include "spatial/vtc_file.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A copy of the settings taken at the moment the runner is called, so later changes to the
// document do not alter it. The runner fills it by position, so the member order here must match
// the list written there.
struct Recorded {
    bool vdw = false;
    int interpolation = 0, sinc = 0, resolution = 0;
    float threshold = 0.0f;
    bool fixed = false, extended = false;
    // Start and end of x, then of y, then of z.
    std::vector<int> box;
    QStringList files;   // source, IA, FA, AC-PC, TAL, target
};

// qobject_cast gives null for a dialog of another class. The check is EXPECT because ASSERT can
// only be used in functions that return void.
template <class Dlg>
Dlg* modalAs(QWidget* w)
{
    auto* d = qobject_cast<Dlg*>(w);
    EXPECT_NE(d, nullptr);
    return d;
}

}  // namespace

// Replaces the step that creates the file with a recorder, so a test can press GO and inspect what
// the command handed over without a real run. A test that wants the real creation switches the
// recorder off itself.
class VtcCommands : public MainWindowSuite {
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        // The setter returns the runner it replaces, which is kept for TearDown. The lambda
        // captures this fixture, so it must not stay installed after the fixture is gone.
        m_previous = setVtcCreationRunner([this](CerebrixZnDoc& d, bool vdw) {
            runs.push_back({vdw, d.vtcInterpolationMethod, d.sincKernelSize, d.vtcResolution, d.vtcIntensityThreshold,
                            d.vtcUseFixedBoundingBox, d.vtcUseExtendedTALBox,
                            {d.vtcBoxXStart, d.vtcBoxXEnd, d.vtcBoxYStart, d.vtcBoxYEnd, d.vtcBoxZStart, d.vtcBoxZEnd},
                            {d.vtcSourceFileName, d.vtcIATRFFileName, d.vtcFATRFFileName, d.vtcACPCTRFFileName,
                             d.vtcTALFileName, d.vtcTargetFileName}});
            // Reports success but writes no file, so a target exists on disk only if a test
            // creates it.
            return true;
        });
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the runner is put back before the base class tears
        // down.
        setVtcCreationRunner(m_previous);
        MainWindowSuite::TearDown();
    }
    // Writes a cube of uniform value 100 and opens it through the main window, so the document has
    // a real file in the test folder. Failures here do not stop the test, which is why callers
    // assert that the result is not null.
    CerebrixZnDoc* openAnatomy(int dim)
    {
        VmrFileRecord r;
        r.dimX = r.dimY = r.dimZ = dim;
        // The cast comes first so that the whole product is computed in size_t.
        r.voxels.assign(size_t(dim) * dim * dim, 100);
        QString why;
        EXPECT_TRUE(writeVmrFile(dir.filePath("anat.vmr"), r, why)) << why.toStdString();
        return window->openFile(dir.filePath("anat.vmr"), false);
    }
    // Fills an open creation dialog by hand and presses GO.
    void fill(CreateVTCDlg* d, const QString& field, bool threshold, bool fixed)
    {
        d->sourceFileName = "/data/run1.fmr";
        d->iaTRFFileName = "/data/ia.trf";
        d->faTRFFileName = "/data/fa.trf";
        d->acpcTRFFileName = "/data/acpc.trf";
        d->talFileName = "/data/anat.tal";
        d->resultFileName = dir.filePath("run1_TAL.vtc");
        // The typed text supplies only the name; the folder comes from resultFileName above.
        // "mytc" therefore ends up as mytc.vtc in the test folder, not as run1_TAL.vtc.
        d->m_ResultingVTCFile->setText(field);
        d->interpolationMethod = 0;
        d->sincRadius = 7;
        d->resolution = 1;
        d->intensityThreshold = 120.0f;
        // The value 120 is set in either case; this flag decides whether it reaches the document
        // or 0 does.
        d->useIntensityThreshold = threshold;
        d->useFixedBoundingBox = fixed;
        // Six different numbers, so that two swapped bounds would show up in the comparison.
        d->boxXStart = 1, d->boxXEnd = 2, d->boxYStart = 3, d->boxYEnd = 4, d->boxZStart = 5, d->boxZEnd = 6;
        d->useExtendedTALBox = true;
        // Has to come last, since GO acts on everything set above.
        d->GoBtn->click();
    }

    RecordingFeedback rec;
    std::vector<Recorded> runs;

private:
    VtcCreationRunner m_previous;
};

TEST_F(VtcCommands, VtcAndVdwCommandsCopyTheDialogIntoTheSettings)
{
    CerebrixZnDoc* doc = openAnatomy(8);
    ASSERT_NE(doc, nullptr);
    // Differs from the radius of 7 that fill() sets, so the check can tell a copied value from one
    // left alone.
    doc->sincKernelSize = 4;
    const std::vector<int> oldBox{9, 9, 9, 9, 9, 9};
    // Nine appears nowhere in fill(), which makes it a marker for a box that was not touched.
    doc->vtcBoxXStart = doc->vtcBoxXEnd = doc->vtcBoxYStart = doc->vtcBoxYEnd = doc->vtcBoxZStart = doc->vtcBoxZEnd = 9;

    // Set up before the command, because the slot blocks until its dialog closes. The same order
    // holds for each dialog in these tests.
    const ModalCheck dialog = whenModalShows([this](QWidget* w) {
        auto* d = modalAs<CreateVTCDlg>(w);
        EXPECT_EQ(d->objectName(), QStringLiteral("CreateVTCDlg"));
        EXPECT_EQ(d->document, window->checkDocIsVMR());
        fill(d, "mytc", true, false);
    });
    window->slotCreateVTCFile();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(rec.statusTexts.contains(
        " Create a 3D-Aligned Time Cource (VTC) file from a slice-based FMR project..."));
    // Fatal on purpose: back() on an empty vector would be undefined.
    ASSERT_EQ(runs.size(), 1u);
    Recorded r = runs.back();
    EXPECT_FALSE(r.vdw);
    EXPECT_EQ(r.interpolation, 0);
    EXPECT_EQ(r.sinc, 7);
    EXPECT_EQ(r.resolution, 1);
    EXPECT_EQ(r.threshold, 120.0f);
    EXPECT_FALSE(r.fixed);
    EXPECT_TRUE(r.extended);
    EXPECT_EQ(r.box, oldBox);   // no fixed box: the stored one stays
    EXPECT_EQ(r.files, (QStringList{"/data/run1.fmr", "/data/ia.trf", "/data/fa.trf", "/data/acpc.trf",
                                    "/data/anat.tal", dir.filePath("mytc.vtc")}));

    // No threshold gives 0; a fixed box is copied; an upper-case extension is kept.
    const ModalCheck dialog2 =
        whenModalShows([this](QWidget* w) { fill(modalAs<CreateVTCDlg>(w), "mytc.VTC", false, true); });
    // No overwrite question is expected here, because the recorder left no file behind on the
    // first run.
    window->slotCreateVTCFile();
    EXPECT_TRUE(dialog2.ran());
    ASSERT_EQ(runs.size(), 2u);
    r = runs.back();
    EXPECT_EQ(r.threshold, 0.0f);
    EXPECT_TRUE(r.fixed);
    EXPECT_EQ(r.box, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.files.back(), dir.filePath("mytc.VTC"));

    // VDW: its presets and titles; the document keeps its sinc radius.
    doc->sincKernelSize = 4;
    // VDW creation uses the same dialog class in another mode, recognised by its object name,
    // titles and vdwMode.
    const ModalCheck dialog3 = whenModalShows([this](QWidget* w) {
        auto* d = modalAs<CreateVTCDlg>(w);
        EXPECT_EQ(d->objectName(), QStringLiteral("CreateVDWDlg"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" VDW File Creation"));
        EXPECT_EQ(d->SourceFMRFileGrpBx->title(), QStringLiteral("Diffusion-weighted slice-based data file (DMR)"));
        EXPECT_EQ(d->ResultingVTCFileGrpBx->title(), QStringLiteral("Resulting VDW file"));
        EXPECT_TRUE(d->vdwMode);
        // The presets must be read before fill(), which overwrites them with 0 and 1.
        EXPECT_EQ(d->interpolationMethod, 2);
        EXPECT_EQ(d->resolution, 2);
        EXPECT_FALSE(d->useIntensityThreshold);
        fill(d, "dwi", true, false);
    });
    window->slotCreateVDWFile();
    EXPECT_TRUE(dialog3.ran());
    ASSERT_EQ(runs.size(), 3u);
    r = runs.back();
    EXPECT_TRUE(r.vdw);
    // fill() put 7 into the dialog, yet the document keeps its 4: the VDW command does not copy
    // the radius.
    EXPECT_EQ(r.sinc, 4);
    // The extension follows the command: fill() proposes a .vtc name, but the target still ends in
    // .vdw.
    EXPECT_EQ(r.files.back(), dir.filePath("dwi.vdw"));

    // An existing target answered No, and Cancel, run nothing; after the No
    // the dialog stays open with what was chosen.
    QFile existing(dir.filePath("mytc.vtc"));
    // An empty file is enough, since the question depends only on the target being there.
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // One queued No, which answers the overwrite question that GO raises.
    rec.answers = {false};
    bool keptOpen = false;
    // keptOpen is captured by reference. That works because the slot returns only after the
    // callback has finished, while the local is still alive.
    const ModalCheck dialog4 = whenModalShows([this, &keptOpen](QWidget* w) {
        CreateVTCDlg* d = modalAs<CreateVTCDlg>(w);
        fill(d, "mytc", true, false);
        // The question is asked and answered inside the GO click, so by this line the dialog has
        // already reacted to the No.
        keptOpen = d->isVisible() && d->m_ResultingVTCFile->text() == QStringLiteral("mytc");
        // Without this the dialog would stay open and the slot would not return.
        d->CancelBtn->click();
    });
    window->slotCreateVTCFile();
    EXPECT_TRUE(dialog4.ran());
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(rec.hasMessageContaining("already exists"));
    const ModalCheck dialog5 = whenModalShows([](QWidget* w) { modalAs<CreateVTCDlg>(w)->CancelBtn->click(); });
    window->slotCreateVTCFile();
    EXPECT_TRUE(dialog5.ran());
    // Still the three runs from above, so neither the refused overwrite nor the plain Cancel
    // reached the runner.
    EXPECT_EQ(runs.size(), 3u);
}

TEST_F(VtcCommands, RunFromTheFolderScanToTheLinkedTalairachVtc)
{
    // The run's data files are written by a Python script, so the test is skipped where Python or
    // these modules are absent.
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // An empty runner selects the built-in creation. TearDown still restores the right one,
    // because it uses the runner saved in SetUp.
    setVtcCreationRunner({});   // the real creation
    CerebrixZnDoc* doc = openAnatomy(256);
    ASSERT_NE(doc, nullptr);

    // run1.fmr (3 volumes) beside its alignment, the anatomy's AC-PC file and its landmarks.
    QFile script(testDataPath(QStringLiteral("functional_runs.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {"write", dir.path(), "fmr", "12", "10", "8", "3", "5"}))
        << out.toStdString();
    // The scan looks for the run's base name in front of "-TO-", so the run must be called run1 to
    // match run1-TO-anat_IA.trf exactly.
    ASSERT_TRUE(QFile::rename(dir.filePath("run.fmr"), dir.filePath("run1.fmr")));
    QString why;
    TrfTransformation ia;
    ia.transformationType = 1;
    ia.alignmentStep = 1;
    ia.createFMR3DMethod = 2;
    ASSERT_TRUE(writeTrfFile(dir.filePath("run1-TO-anat_IA.trf"), ia, true, why)) << why.toStdString();
    TrfTransformation acpc;
    acpc.transformationType = 2;
    ASSERT_TRUE(writeTrfFile(dir.filePath("anat_ACPC.trf"), acpc, false, why)) << why.toStdString();
    // Default landmarks will do, because the test checks that the stages connect and not where the
    // voxels land.
    ASSERT_TRUE(writeTalFile(dir.filePath("anat_ACPC.tal"), TalairachLandmarks{}, doc->FileName, why));

    // Stands in for the file dialog: the Browse click in the callback takes its path from this
    // queue, so it must be filled beforehand.
    rec.fileAnswers = {dir.filePath("run1.fmr")};
    const ModalCheck dialog = whenModalShows([this](QWidget* w) {
        auto* d = modalAs<CreateVTCDlg>(w);
        // Browse has to precede auto-fill, since the scan needs the name of the run to find its
        // alignment.
        d->BrowseSourceFMRFileBtn->click();
        EXPECT_TRUE(d->m_AutoFillToTAL->isEnabled());
        EXPECT_TRUE(d->m_AutoFillToTAL->isChecked());
        d->AutoFillBtn->click();
        EXPECT_EQ(d->m_FMR2VMRTRFFile->text(), QStringLiteral("run1-TO-anat_IA.trf"));
        EXPECT_EQ(d->m_ACPCTRFFile->text(), QStringLiteral("anat_ACPC.trf"));
        EXPECT_EQ(d->m_TALFile->text(), QStringLiteral("anat_ACPC.tal"));
        // Auto-fill went as far as the TAL file, so the proposal carries _TAL and not _ACPC.
        EXPECT_EQ(d->m_ResultingVTCFile->text(), QStringLiteral("run1_TAL.vtc"));
        d->GoBtn->click();
    });
    window->slotCreateVTCFile();
    EXPECT_TRUE(dialog.ran());
    const QString vtc = dir.filePath("run1_TAL.vtc");
    // Fatal, because linking below needs this file; the last recorded message is printed to
    // explain a failure.
    ASSERT_TRUE(QFileInfo::exists(vtc)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc->vtcTargetSpace, 3);

    rec.fileAnswers = {vtc};
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* d = modalAs<LinkVTCDlg>(w);
        d->BrowseBtn->click();
        d->OkBtn->click();
    });
    window->slotLinkVTCFile();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_TRUE(rec.statusTexts.contains(" Link a VTC file to the current VMR file..."));
    EXPECT_EQ(doc->LinkedVTCFile, vtc);
    EXPECT_TRUE(doc->VTCLinked);
    EXPECT_EQ(doc->VTCNrOfVolumes, 3);
    // No step above picks a resolution, so 3 is what a creation dialog left untouched produces.
    EXPECT_EQ(doc->VTCResolution, 3);

    // Volumes count from 0, so these are the first and the last of the three.
    for (int volume : {0, 2}) {
        doc->showVolumeOfVTC(volume, false);
        ASSERT_EQ(doc->SecondaryVMRData.size(), size_t(256) * 256 * 256);
        EXPECT_TRUE(doc->ShowSecondaryVMR);
        // The size alone would also be right for a blank volume; one non-zero voxel shows that
        // data from the VTC arrived.
        EXPECT_TRUE(std::any_of(doc->SecondaryVMRData.begin(), doc->SecondaryVMRData.end(),
                                [](unsigned char v) { return v != 0; }))
            << "volume " << volume;
    }

    // Detach through the same command.
    const ModalCheck dialog3 = whenModalShows([](QWidget* w) { modalAs<LinkVTCDlg>(w)->DetachVTCBtn->click(); });
    window->slotLinkVTCFile();
    EXPECT_TRUE(dialog3.ran());
    // Detaching clears the volume count as well as the file name, so nothing is left that still
    // points to the old run.
    EXPECT_TRUE(doc->LinkedVTCFile.isEmpty());
    EXPECT_EQ(doc->VTCNrOfVolumes, 0);
}

// Analysis > VTC Data Preprocessing...: the linked VTC is smoothed in memory
// (8 mm in the space domain by default), saved under the proposed name beside
// it and linked; Cancel leaves everything.
TEST_F(VtcCommands, PreprocessingSmoothsTheLinkedVtcAndLinksTheResult)
{
    // 64 voxels a side leave room for the VTC box from 20 to 35 used below.
    CerebrixZnDoc* doc = openAnatomy(64);
    ASSERT_NE(doc, nullptr);
    window->slotVTCPreprocessing();   // no VTC: the information box
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("No VTC file available")));

    VtcFileRecord v;
    // The header fields come before Data because nrOfSamples() and indexOf() are computed from
    // them: 5 volumes of 5 * 5 * 5 cells make 625 samples.
    v.NrOfVolumes = 5;
    v.Resolution = 3;
    v.XStart = v.YStart = v.ZStart = 20;
    v.XEnd = v.YEnd = v.ZEnd = 35;   // 5 cells each way
    v.TR = 2000.0f;
    v.Data.assign(size_t(v.nrOfSamples()), 1000);
    // The first index is the volume, so this is one raised sample in the centre cell of volume 2,
    // on a flat background of 1000.
    v.Data[size_t(v.indexOf(2, 2, 2, 2))] = 3000;
    const QString original = dir.filePath(QStringLiteral("run.vtc"));
    QString why;
    ASSERT_TRUE(writeVtcFile(original, v, why)) << why.toStdString();
    ASSERT_TRUE(doc->linkVTCFile(original, 1));

    // Rejecting must leave the original linked, which also keeps it as the input for the second
    // call.
    const ModalCheck cancelled = whenModalShows([](QWidget* w) { modalAs<VTCPreprocessingDlg>(w)->reject(); });
    window->slotVTCPreprocessing();
    ASSERT_TRUE(cancelled.ran());
    EXPECT_EQ(doc->LinkedVTCFile, original);

    QString proposed;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = modalAs<VTCPreprocessingDlg>(w);
        // Read before accept(), while the dialog is still open; the name is compared with the
        // linked file afterwards.
        proposed = d->m_NewVTCFileName->text();
        d->accept();
    });
    window->slotVTCPreprocessing();
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(doc->LinkedVTCFile, dir.filePath(proposed));
    VtcFileRecord smoothed;
    // Reads the result back from disk, which proves it was saved and not only changed in memory.
    ASSERT_TRUE(readVtcFile(doc->LinkedVTCFile, false, true, smoothed, why)) << why.toStdString();
    // Smoothing spreads the peak: the centre falls below 3000 and its neighbour rises above 1000.
    // In volume 0 all values are equal, and averaging equal values changes nothing, so exactly
    // 1000 is expected there.
    EXPECT_LT(smoothed.Data[size_t(smoothed.indexOf(2, 2, 2, 2))], 3000);
    EXPECT_GT(smoothed.Data[size_t(smoothed.indexOf(2, 2, 2, 3))], 1000);
    EXPECT_EQ(smoothed.Data[size_t(smoothed.indexOf(0, 2, 2, 3))], 1000);   // other volumes stay flat
    VtcFileRecord kept;
    ASSERT_TRUE(readVtcFile(original, false, true, kept, why));
    // The source file must keep its samples, since the smoothed data goes to a new file.
    EXPECT_EQ(kept.Data, v.Data);
}


// The link dialog's OK without a file says what to do and stays open; its
// name field takes a typed name, linked by reference.
TEST_F(VtcCommands, LinkDialogWithoutAFileSaysWhatToDoAndTakesATypedName)
{
    // Hides the fixture's recorder of the same name. The checks below read this one, which starts
    // empty, so front() is the first message of this test.
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath("scan.vmr"), 8, 8, 8);
    ASSERT_NE(doc, nullptr);
    const QString typed = dir.filePath("typed.vtc");
    bool stayedOpen = false, stayedAfterFailedLink = false;
    QString text;
    bool byReference = false;
    // One callback plays the whole session and stores what it sees in locals, which are checked
    // once the slot has returned.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = modalAs<LinkVTCDlg>(w);
        d->OkBtn->click();
        // Read right after the click, before later steps could change the state.
        stayedOpen = d->isVisible();
        d->m_VTCFileName->setFocus();
        // Sends key events, so the text passes through the field's own editing as a user's would;
        // setText would bypass that.
        QTest::keyClicks(d->m_VTCFileName, typed);
        text = d->m_VTCFileName->text();
        // Checked after typing and before OK, so it shows the option as the link will use it.
        byReference = d->m_ReferenceToVTC->isChecked();
        d->OkBtn->click();   // the typed file does not exist: the link fails and says so
        stayedAfterFailedLink = d->isVisible();
        d->CancelBtn->click();
    });
    window->slotLinkVTCFile();
    ASSERT_TRUE(dialog.ran());
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(rec.messages.empty());
    // The first message belongs to the OK without a file; the failed link adds its own after it,
    // hence at least two in all.
    EXPECT_TRUE(rec.messages.front().text.startsWith("INFO: No VTC file is chosen. Click \"Browse...\""))
        << rec.messages.front().text.toStdString();
    EXPECT_EQ(text, typed);
    EXPECT_TRUE(byReference);
    EXPECT_TRUE(stayedAfterFailedLink);
    EXPECT_GE(rec.messages.size(), 2u) << "the failed link says why";
    // A link that fails must leave the document as it was, with no file name and no volumes.
    EXPECT_TRUE(doc->LinkedVTCFile.isEmpty());
    EXPECT_EQ(doc->VTCNrOfVolumes, 0);
}
