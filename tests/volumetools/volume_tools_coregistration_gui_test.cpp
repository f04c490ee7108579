// The volume tools' Coregistration and Spatial Transf tabs offscreen: the
// position dialog (files fill only the fields, OK shifts once), resampled
// exports (folder joined, overwrite refused, failures open nothing), the
// iso-voxel copy (sizes refused, the source closing only after the result
// opened, the orientation check 800 ms later), the reorientation history, a
// refused TRF and an FMR aligned end to end with the real engine.

#include "volumetools/volume_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "import/creation/slice_positions.h"
#include "import/loaders/scanner_image.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "spatial/dialogs/fmr_vmr_coregistration_dlg.h"
#include "spatial/dialogs/fmr_vmr_pos_alignment_dlg.h"
#include "spatial/dialogs/spatial_transformation_dlgs.h"
#include "registration/registration_engine.h"
#include "spatial/spatial_hooks.h"
#include "spatial/trf_file.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "volumetools/volume_tools_transform_rules.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace {

using D = VolumeToolsDlg;

// Builds a position header whose slices are stacked along X: both end slices share one Y and Z,
// rows run along X and columns along Y. The dialog shows the middle of the two end centres, so
// slab(0, 10, ...) reads as X = 5. Direction components not set here keep the defaults of
// PositionBlock.
PositionBlock slab(float x1, float xn, float y, float z)
{
    PositionBlock p;
    p.PosInfosVerified = 1;
    p.Slice1CenterX = x1, p.SliceNCenterX = xn;
    p.Slice1CenterY = p.SliceNCenterY = y;
    p.Slice1CenterZ = p.SliceNCenterZ = z;
    p.RowDirX = 1.0f, p.ColDirY = 1.0f;
    return p;
}

// Text of a position file that differs from the fixture's header in the fields the tests compare:
// centre (20, -3, 7.5) against (5, 1/3, 2), rows along Y, columns along -Z, and coordinate system
// 2 against 1. A field that was not loaded therefore shows up as an old value. Keep these numbers
// distinct when changing them.
QByteArray v3FmrFile()
{
    SlicePositionValues v;
    v.nrOfSlices = 20;
    v.params[scanpos::Slice1CenterX] = 10.0, v.params[scanpos::SliceNCenterX] = 30.0;   // centre 20
    v.params[scanpos::Slice1CenterY] = -3.0, v.params[scanpos::SliceNCenterY] = -3.0;
    v.params[scanpos::Slice1CenterZ] = 7.5, v.params[scanpos::SliceNCenterZ] = 7.5;
    v.params[scanpos::RowDirY] = 1.0, v.params[scanpos::ColDirZ] = -1.0;
    v.coordinateSystem = 2;
    return slicePositionFileText(v, false);
}

// A verified header whose slices are sagittal in radiological convention.
void setSagittal(CerebrixZnDoc& d)
{
    // The row vector (0, 1, 0) and the column vector (0, 0, -1) span a plane across X, and the
    // slice centres run from the default of Slice1CenterX to 10, so the slices are stacked along
    // X.
    PositionBlock p;
    p.PosInfosVerified = 1;
    p.RowDirY = 1.0f;
    p.ColDirZ = -1.0f;
    p.SliceNCenterX = 10.0f;
    d.AnatomicalPosition = p;
    d.PositionHeaderSource = 0;
}

// True only if the file opened and took the whole text; a short write gives false. The QFile
// closes when it goes out of scope, so the bytes are flushed before a caller hands the path to a
// reader.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The tools window is bound to a bare document, without a main window. Member order matters: dlg
// is declared after doc and rec and so is destroyed before them, which keeps the document alive as
// long as the window that points to it.
class PositionDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The document is complete before bindDocument and init run, so whatever these two copy
        // into the controls comes from the values set here.
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 64;
        doc.FunctionalPosition = slab(0.0f, 10.0f, 1.0f / 3.0f, 2.0f);   // centre 5
        doc.AnatomicalPosition = slab(-1.0f, 1.0f, 0.0f, 0.0f);
        doc.coordinateSystem = 1;
        dlg.bindDocument(&doc);
        dlg.init();
        pos = dir.filePath(QStringLiteral("run.pos"));
        ASSERT_TRUE(writeText(pos, v3FmrFile()));
    }
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    D dlg;
    QTemporaryDir dir;
    QString pos;
};

// A position file loaded in the dialog changes the text fields but not the document, and Cancel
// then drops it. The handler is registered first because usePositionInfoDlg blocks until the
// dialog closes.
TEST_F(PositionDialog, FieldsFromTheHeadersAndAFileChangesNothingBeforeOk)
{
    const PositionBlock fmr = doc.FunctionalPosition;
    const ModalCheck dialog = whenModalShows([this](QWidget* w) {
        auto* d = qobject_cast<FMRVMRPosAlignmentDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "FMRVMRPosAlignmentDlg");
        // (0 + 10) / 2 from the end slices of the functional slab.
        EXPECT_EQ(d->FMRTranslationX->text(), "5");
        EXPECT_EQ(d->FMRTranslationY->text(), "0.333333");   // 'g' with 6 digits
        EXPECT_EQ(d->FMRRowDirX->text(), "1");
        EXPECT_TRUE(d->m_DicomStandardCoordSystem->isChecked());
        EXPECT_TRUE(d->loadFMRPosData(pos));
        // The file gives 10 and 30 for the end slices, so the shown centre becomes (10 + 30) / 2 =
        // 20.
        EXPECT_EQ(d->FMRTranslationX->text(), "20");
        EXPECT_EQ(d->FMRTranslationZ->text(), "7.5");
        EXPECT_EQ(d->FMRColDirZ->text(), "-1");
        // The radio buttons mirror the coordinate system number: 1 from the document checked the
        // DICOM button above, and 2 from the file checks this one.
        EXPECT_TRUE(d->m_OldSiemensCoordSystem->isChecked());
        EXPECT_EQ(doc.FunctionalPosition.Slice1CenterX, 0.0f);   // the file reached only the fields
        d->CancelBtn->click();
    });
    dlg.usePositionInfoDlg();
    // Without this check the test would pass even if no dialog had come up, because the
    // expectations inside the handler would not have run.
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(doc.FunctionalPosition.Slice1CenterX, fmr.Slice1CenterX);
    EXPECT_EQ(doc.FunctionalPosition.SliceNCenterX, fmr.SliceNCenterX);
    EXPECT_EQ(doc.FunctionalPosition.ColDirZ, fmr.ColDirZ);
    EXPECT_EQ(doc.coordinateSystem, 1);
}

// OK turns the difference between the new and the old centre into a shift of both end slices, so
// the extent of a slab is kept. Differences within 1e-6 count as no change.
TEST_F(PositionDialog, OkShiftsEachSlabOnceAndSmallChangesNotAtAll)
{
    const ModalCheck dialog = whenModalShows([this](QWidget* w) {
        auto* d = qobject_cast<FMRVMRPosAlignmentDlg*>(w);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->loadFMRPosData(pos));
        // The old centre is (-1 + 1) / 2 = 0 and the typed 5e-7 lies below the 1e-6 threshold, so
        // both X values must stay bit for bit; the exact comparisons with -1 and 1 below rely on
        // that.
        d->VMRTranslationX->setText(QStringLiteral("0.0000005"));   // within 1e-6 of the old centre 0
        d->VMRTranslationY->setText(QStringLiteral("2"));
        d->OkBtn->click();
    });
    dlg.usePositionInfoDlg();
    ASSERT_TRUE(dialog.ran());
    // The FMR slab moves by 20 - 5 = 15 (X), -3 - 1/3 (Y), 7.5 - 2 (Z), once.
    const PositionBlock& f = doc.FunctionalPosition;
    // 0 + 15 and 10 + 15: the slab still spans 10. A shift applied twice would give 30 and 40
    // instead.
    EXPECT_FLOAT_EQ(f.Slice1CenterX, 15.0f);
    EXPECT_FLOAT_EQ(f.SliceNCenterX, 25.0f);
    // The shift contains 1/3, which no float holds exactly, so Y is compared with a tolerance.
    EXPECT_NEAR(f.Slice1CenterY, -3.0f, 1e-5);
    EXPECT_NEAR(f.Slice1CenterZ, 7.5f, 1e-5);
    // Directions are replaced by the file's values and not shifted: the fixture's rows ran along
    // X, the loaded ones run along Y.
    EXPECT_FLOAT_EQ(f.RowDirY, 1.0f);
    EXPECT_FLOAT_EQ(f.ColDirZ, -1.0f);
    const PositionBlock& a = doc.AnatomicalPosition;
    EXPECT_EQ(a.Slice1CenterX, -1.0f);
    EXPECT_EQ(a.SliceNCenterX, 1.0f);
    EXPECT_FLOAT_EQ(a.Slice1CenterY, 2.0f);
    // OK also stores the system read from the file, whereas Cancel in the test before left it at
    // 1.
    EXPECT_EQ(doc.coordinateSystem, 2);
}

// An incomplete file, an absent file and a field that is no number are refused one after the
// other, with the document untouched at the end.
TEST_F(PositionDialog, RefusedFilesAndTextLeaveEverything)
{
    const QString shortFile = dir.filePath(QStringLiteral("short.pos"));
    // The header lines are well formed but just one of the position values is there, so the loader
    // must refuse the file as a whole.
    ASSERT_TRUE(writeText(shortFile, "FileVersion: 3\nProjectType: FMR\nNrOfSlices: 20\nSlice1CenterX: 1\n"));
    const PositionBlock fmr = doc.FunctionalPosition;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<FMRVMRPosAlignmentDlg*>(w);
        ASSERT_NE(d, nullptr);
        // Counted relative to what is already recorded, so messages from building the window or
        // the dialog do not disturb the check that two refusals give two messages.
        const size_t before = rec.messages.size();
        EXPECT_FALSE(d->loadFMRPosData(shortFile));
        EXPECT_FALSE(d->loadVMRPosData(dir.filePath(QStringLiteral("absent.pos"))));
        EXPECT_EQ(rec.messages.size(), before + 2);
        EXPECT_EQ(rec.messages.back().text, "ERROR: Can not open POS file: \"" + dir.filePath("absent.pos") + "\" !");
        // The X centre from the document is still shown, so the Slice1CenterX of 1 in the short
        // file did not reach the field before the refusal.
        EXPECT_EQ(d->FMRTranslationX->text(), "5");
        d->FMRRowDirZ->setText(QStringLiteral("abc"));
        d->OkBtn->click();   // refused: the window stays
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(rec.lastMessageText().contains("must be a number"));
        // The refused OK left the modal window open, so it must be closed here or
        // usePositionInfoDlg would not return.
        d->CancelBtn->click();
    });
    dlg.usePositionInfoDlg();
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(doc.FunctionalPosition.RowDirZ, fmr.RowDirZ);
}

// With the main window: exports, iso-voxel, reorientation and the end-to-end run.
class VolumeToolsTransforms : public MainWindowSuite {
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        installRegistrationEngine();   // as the program does at its start
    }
    // The engine hooks live in a global and outlast the test, so they are cleared for the tests
    // that follow in the same process. The base class tears down first, while the hooks are still
    // set.
    void TearDown() override
    {
        MainWindowSuite::TearDown();
        g_SpatialHooks.applyTransformationUsingSplineInterpolation = nullptr;
        g_SpatialHooks.coregisterWithSplineInterpolation = nullptr;
    }
    // Writes a volume with a reproducible pattern and returns its path. With withV16Sizes the
    // header also carries verified voxel sizes of 1, which the iso-voxel dialog later shows as
    // "1".
    QString writeVolume(const QString& name, int dx, int dy, int dz, bool withV16Sizes = true)
    {
        VmrFileRecord r;
        r.dimX = dx, r.dimY = dy, r.dimZ = dz;
        r.voxels.resize(size_t(dx) * dy * dz);
        // Values stay within 20..199, so no voxel is 0. For dx = 32 and i = 33: 33 * 7 = 231, plus
        // row 1 * 3 = 234, modulo 180 = 54, giving 74. The row term keeps neighbouring rows from
        // being plain continuations of each other.
        for (size_t i = 0; i < r.voxels.size(); ++i)
            r.voxels[i] = static_cast<unsigned char>(20 + (i * 7 + i / size_t(dx) * 3) % 180);
        if (withV16Sizes) {
            r.voxelSizeX = r.voxelSizeY = r.voxelSizeZ = 1.0f;
            r.voxelResolutionVerified = true;
        }
        const QString path = dir.filePath(name);
        QString why;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(writeVmrFile(path, r, why)) << why.toStdString();
        return path;
    }
    // Null while the main window has no tools window yet; open() polls this until it appears.
    D* tools() const { return qobject_cast<D*>(window->followedDialog(FollowedDialog::VolumeTools)); }
    // Opens the volume and sets doc and t for the test. A failed ASSERT here leaves just this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop before they use a null
    // pointer.
    void open(const QString& path)
    {
        doc = window->openFile(path, false);
        ASSERT_NE(doc, nullptr);
        // The tools window appears from the event loop after openFile has returned; this waits at
        // most 100 * 20 ms = 2 s for it.
        for (int i = 0; i < 100 && !tools(); ++i)
            QTest::qWait(20);
        t = tools();
        ASSERT_NE(t, nullptr);
        t->bindDocument(doc);
    }
    int windows() const { return int(window->workspaceZN()->subWindowList().size()); }
    RecordingFeedback rec;
    CerebrixZnDoc* doc = nullptr;
    D* t = nullptr;
};

// Three exports run in sequence: a new file, the same file with the overwrite declined, and a
// missing folder. The window count shows whether a result was opened.
TEST_F(VolumeToolsTransforms, ResampledVolumeGoesIntoTheChosenFolderAndOpensOnlyWhenWritten)
{
    ASSERT_NO_FATAL_FAILURE(open(writeVolume(QStringLiteral("anat.vmr"), 32, 32, 32)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    doc->translationX = 3.0f;
    const QString result = dir.filePath(QStringLiteral("out/moved.vmr"));
    // Fills in and accepts the export dialog and returns what the export reported. The proposed
    // name must be "anat_TRF", so the tools must be bound to the source document again once a
    // result has opened.
    auto exportTo = [this](const QString& folder, const QString& name) {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* d = qobject_cast<SpatialTransformationOfVMRDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->m_ResultingFileName->text(), "anat_TRF");
            d->m_ResultingFolder->setText(folder);
            d->m_ResultingFileName->setText(name);
            d->m_NearestNeighborInterpolation->setChecked(true);
            d->accept();
        });
        const bool ok = t->applyTRFAndExportVMRFileName(QString(), QStringLiteral("NoName"));
        EXPECT_TRUE(dialog.ran());
        return ok;
    };
    const int before = windows();
    EXPECT_TRUE(exportTo(dir.filePath(QStringLiteral("out")), QStringLiteral("moved")));
    EXPECT_TRUE(QFileInfo::exists(result));
    EXPECT_EQ(windows(), before + 1);
    // The folder, a separator, the typed "moved" and the extension were joined. The next export
    // types "moved.vmr" and must arrive at the same path, without a second extension.
    EXPECT_EQ(doc->ExportTargetName, result);

    // An existing file is replaced only after Yes.
    t->bindDocument(doc);
    const QDateTime written = QFileInfo(result).lastModified();
    // Lets the clock move on, so that an unwanted rewrite would leave a later modification time
    // than the one just noted.
    QTest::qWait(20);
    // The queued false is the No to the overwrite question.
    rec.answers.push_back(false);
    EXPECT_FALSE(exportTo(dir.filePath(QStringLiteral("out")), QStringLiteral("moved.vmr")));
    EXPECT_EQ(QFileInfo(result).lastModified(), written);
    EXPECT_TRUE(rec.lastMessageText().contains("already exists"));
    EXPECT_EQ(windows(), before + 1);

    // A folder that is not there: the resampling fails and nothing opens.
    EXPECT_FALSE(exportTo(dir.filePath(QStringLiteral("missing")), QStringLiteral("moved")));
    EXPECT_EQ(windows(), before + 1);
}

TEST_F(VolumeToolsTransforms, MapsWithoutDataAndARefusedTransformationFile)
{
    ASSERT_NO_FATAL_FAILURE(open(writeVolume(QStringLiteral("anat.vmr"), 24, 24, 24)));
    // No dialog handler is registered for this call: without map data it must return with the
    // message before a dialog opens.
    EXPECT_FALSE(t->applyTRFAndExportVMPFileName(QString(), QStringLiteral("NoName")));
    EXPECT_EQ(rec.lastMessageText(), "INFO - Can not transform map, no VMP data available!");

    // A refused TRF leaves the stage matrices and the current one where they were.
    const QString bad = dir.filePath(QStringLiteral("bad.trf"));
    ASSERT_TRUE(writeText(bad, "FileVersion: 5\nnonsense\n"));
    t->setFMRFileName(dir.filePath(QStringLiteral("run.fmr")));
    doc->fmrVmrAlignmentMode = true;
    doc->transformationType = 1;
    doc->alignmentStep = 1;
    // Moves the current matrix away from identity, so a load that reset it before noticing the bad
    // file would be seen.
    doc->trfMatrix.Translate(2.0f, 0.0f, 0.0f);
    const C3dMatrix current = doc->trfMatrix;
    const C3dMatrix initial = doc->initialAlignmentMatrix;
    // The recorder hands this path to the next file question, in place of a file dialog.
    rec.fileAnswers.push_back(bad);
    t->LoadTRFBtn->click();
    EXPECT_TRUE(doc->trfMatrix == current);
    EXPECT_TRUE(doc->initialAlignmentMatrix == initial);
}

// With an FMR being aligned, a loaded file of step 2 must land in fineAlignmentMatrix and not in
// the current matrix.
TEST_F(VolumeToolsTransforms, LoadedFineTuningFileBecomesTheFineMatrixWhileAligningAnFmr)
{
    ASSERT_NO_FATAL_FAILURE(open(writeVolume(QStringLiteral("anat.vmr"), 24, 24, 24)));
    TrfTransformation saved;
    saved.trfMatrix.Translate(1.5f, -2.0f, 0.5f);
    saved.transformationType = 1;
    saved.alignmentStep = 2;
    const QString file = dir.filePath(QStringLiteral("run1-TO-anat_FA.trf"));
    QString why;
    ASSERT_TRUE(writeTrfFile(file, saved, true, why)) << why.toStdString();
    t->setFMRFileName(dir.filePath(QStringLiteral("run1.fmr")));
    doc->fmrVmrAlignmentMode = true;
    t->m_FMRVMRAlignmentMode->setChecked(true);
    // Set before loading so that the test can see the load clear it.
    doc->faMinimizeIntensityDifferences = true;
    rec.fileAnswers.push_back(file);
    t->LoadTRFBtn->click();
    // The loaded shift sits in the fine matrix alone; if trfMatrix held it as well, it would be
    // there twice.
    EXPECT_TRUE(doc->trfMatrix.isIdentity());
    // Covers the upper three rows of four: e = 7 is row 1, column 3. The tolerance allows for
    // rounding on the way through the file.
    for (int e = 0; e < 12; ++e)
        EXPECT_NEAR(doc->fineAlignmentMatrix(e / 4, e % 4), saved.trfMatrix(e / 4, e % 4), 1e-5) << e;
    EXPECT_FALSE(doc->faMinimizeIntensityDifferences);   // the next run skips the loaded step
    EXPECT_FALSE(doc->faManual);
}

TEST_F(VolumeToolsTransforms, IsoVoxelRefusesBadSizesAndClosesTheSourceOnlyAfterTheResultOpened)
{
    const QString source = writeVolume(QStringLiteral("anat.vmr"), 32, 32, 32);
    ASSERT_NO_FATAL_FAILURE(open(source));
    const int before = windows();
    // Runs the conversion once with one target size for the three axes. An empty answer queues no
    // path, because a bad size has to be refused before a target file is asked for.
    auto run = [this](const QString& target, const QString& answer, std::function<void(IsoVoxelDlg*)> more = {}) {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* d = qobject_cast<IsoVoxelDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->CubeDim256Op->isChecked());
            EXPECT_EQ(d->m_VoxelSizeX->text(), "1");
            for (QLineEdit* e : {d->m_TargetVoxelSizeX, d->m_TargetVoxelSizeY, d->m_TargetVoxelSizeZ})
                e->setText(target);
            d->m_TrilinearInterpolation->setChecked(true);
            if (more)
                more(d);
            d->accept();
        });
        if (!answer.isEmpty())
            rec.fileAnswers.push_back(answer);
        const bool ok = t->changeVoxelResolution(isoVoxelProposal(doc->FileName), false);
        EXPECT_TRUE(dialog.ran());
        return ok;
    };
    for (const char* bad : {"0", "abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(run(QString::fromLatin1(bad), QString()));
        EXPECT_TRUE(rec.lastMessageText().contains("above 0"));
        // A target size of 0 used as a divisor would leave an infinite or undefined scale in the
        // document, so the refusal must come before the division.
        EXPECT_TRUE(std::isfinite(doc->scaleX));
        EXPECT_EQ(windows(), before);
    }
    // The result cannot be written: the source window stays, nothing opens.
    EXPECT_FALSE(run(QStringLiteral("2"), dir.filePath(QStringLiteral("missing/anat_ISO"))));
    EXPECT_EQ(windows(), before);
    EXPECT_EQ(t->document(), doc);
    EXPECT_EQ(doc->scaleX, 256.0f);   // the live transformation no longer scales

    // Written and opened; then the source window closes.
    const QString iso = dir.filePath(QStringLiteral("anat_ISO.vmr"));
    // A QPointer turns null when its object is destroyed. After the successful run doc dangles, so
    // the checks below go through t->document().
    const QPointer<CerebrixZnDoc> sourceDoc(doc);
    EXPECT_TRUE(run(QStringLiteral("2"), dir.filePath(QStringLiteral("anat_ISO"))));
    EXPECT_TRUE(QFileInfo::exists(iso));
    EXPECT_EQ(windows(), before);   // one opened, one closed
    EXPECT_TRUE(sourceDoc.isNull());
    ASSERT_NE(t->document(), nullptr);
    // Compares the files the two paths refer to, not the spelling of the paths.
    EXPECT_EQ(QFileInfo(t->document()->FileName), QFileInfo(iso));
}

TEST_F(VolumeToolsTransforms, IsoVoxelOfferChecksTheOrientation800msLater)
{
    ASSERT_NO_FATAL_FAILURE(open(writeVolume(QStringLiteral("anat.vmr"), 24, 24, 24)));
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<IsoVoxelDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->m_TrilinearInterpolation->setChecked(true);
        d->accept();
    });
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("anat_ISO.vmr")));
    // The true asks for the later orientation check; the runs in the test before pass false.
    ASSERT_TRUE(t->changeVoxelResolution(dir.filePath(QStringLiteral("anat_ISO")), true)) << rec.lastMessageText().toStdString();
    ASSERT_TRUE(dialog.ran());
    CerebrixZnDoc* opened = t->document();
    ASSERT_NE(opened, nullptr);
    // A verified sagittal header: the check has something to ask once it runs.
    setSagittal(*opened);
    // Questions without a queued answer now get No, so the delayed check can ask but changes
    // nothing.
    rec.defaultAnswer = false;
    const size_t before = rec.messages.size();
    // 300 ms lies before the 800 ms timer, so nothing may be asked yet. The second wait brings the
    // total to 1200 ms, by which time the check must have asked.
    QTest::qWait(300);
    EXPECT_EQ(rec.messages.size(), before);
    QTest::qWait(900);
    EXPECT_GT(rec.messages.size(), before);
}

TEST_F(VolumeToolsTransforms, EarlierReorientationAsksBeforeToSag)
{
    ASSERT_NO_FATAL_FAILURE(open(writeVolume(QStringLiteral("anat.vmr"), 24, 24, 24)));
    setSagittal(*doc);
    // Both rounds carry the same sagittal header and the same history name; just the type differs.
    // Type 2 must raise the history question, while type 1 must fall through to the header check.
    for (int type : {2, 1}) {
        SCOPED_TRACE(type);
        // Name, type and count describe the same single history entry and have to agree.
        doc->NameOfSpatialTransformation = QStringList{QStringLiteral("ToStandardSagittalOrientation")};
        doc->TypeOfSpatialTransformation = {type};
        doc->NrOfPastSpatialTransformations = 1;
        // Drops the messages of the round before, which would otherwise satisfy the search below.
        rec.clear();
        // No to "continue anyway?"; for type 1 the header check asks instead, also No.
        rec.answers.push_back(false);
        const int before = windows();
        t->ToSAGBtn->click();
        auto asked = [this](const char* start) {
            return std::any_of(rec.messages.begin(), rec.messages.end(),
                               [start](const auto& m) { return m.text.startsWith(QLatin1String(start)); });
        };
        EXPECT_EQ(asked("This VMR has been already transformed into standard sagittal orientation"), type == 2);
        EXPECT_EQ(asked("This VMR is already in sagittal orientation"), type == 1);
        EXPECT_EQ(windows(), before);
    }
}

TEST_F(VolumeToolsTransforms, SelectedFmrAlignedWithTheRealEngineWritesBothFilesThatLoadBack)
{
    // The test data come from a Python script, so the test is skipped where numpy or scipy is not
    // installed.
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    QFile script(testSourcePath(QStringLiteral("tests/spatial/data/functional_runs.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {"write", dir.path(), "fmr", "24", "24", "12", "2", "3"}))
        << out.toStdString();
    const QString run1 = dir.filePath(QStringLiteral("run1.fmr"));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("run.fmr")), run1));
    ASSERT_NO_FATAL_FAILURE(open(writeVolume(QStringLiteral("anat.vmr"), 256, 256, 48)));

    rec.fileAnswers.push_back(run1);
    t->SelectFMRorAMRFileBtn->click();
    EXPECT_EQ(t->fmrFileName(), run1);
    // Choosing the FMR must already have filled the secondary volume, which the alignment needs.
    ASSERT_FALSE(doc->SecondaryVMRData.empty());
    EXPECT_EQ(t->VolumeToolsTabs->currentWidget(), t->Page2);

    // Options: header-based and intensity; the unverified headers bring the position dialog next.
    bool positionsShown = false;
    // Declared outside the handler because the second dialog is still awaited after the handler of
    // the first has returned; a local check would be gone by then.
    std::optional<ModalCheck> positions;
    const ModalCheck options = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<FMRVMRCoregistrationDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_InitialAlignmentTRFFileName->text(), "run1-TO-anat_IA.trf");
        EXPECT_EQ(d->m_FineTuningAlignmentTRFFileName->text(), "run1-TO-anat_FA.trf");
        d->m_HeaderBasedInitialAlignment->click();
        d->m_MinimizeIntensityDifferences->click();
        auto state = std::make_shared<ModalCheck::State>();
        // A generous limit of 30 s, since alignment work may lie between the two dialogs.
        state->deadline = QDeadlineTimer(30000);
        state->act = [&positionsShown](QWidget* m) {
            auto* p = qobject_cast<FMRVMRPosAlignmentDlg*>(m);
            ASSERT_NE(p, nullptr);
            positionsShown = true;
            // Unit vectors along X for the rows and along Y for the columns give both headers a
            // usable orientation.
            p->FMRRowDirX->setText("1");
            p->FMRColDirY->setText("1");
            p->VMRRowDirX->setText("1");
            p->VMRColDirY->setText("1");
            p->OkBtn->click();
        };
        positions.emplace(state);
        d->GoBtn->click();
        // Waiting for the second dialog starts after Go has been clicked. Started earlier, it
        // could meet the options dialog, which is itself modal, and the cast in the handler would
        // fail.
        modal_check_detail::poll(state);
    });
    t->StartFMRVMRCoregBtn->click();
    ASSERT_TRUE(options.ran());
    EXPECT_TRUE(positionsShown);
    const QString ia = dir.filePath(QStringLiteral("run1-TO-anat_IA.trf"));
    const QString fa = dir.filePath(QStringLiteral("run1-TO-anat_FA.trf"));
    ASSERT_TRUE(QFileInfo::exists(ia));
    ASSERT_TRUE(QFileInfo::exists(fa));
    // Initial alignment is stored as step 1 and fine tuning as step 2. A fresh document reads each
    // file, so values from the first cannot pass for values of the second.
    for (const auto& [file, step] : {std::pair{ia, 1}, std::pair{fa, 2}}) {
        CerebrixZnDoc reader;
        EXPECT_TRUE(reader.loadTransformation(file, false));
        EXPECT_EQ(reader.alignmentStep, step);
        EXPECT_EQ(reader.transformationType, 1);
        EXPECT_EQ(reader.trfSourceFile, run1);
    }
    EXPECT_TRUE(doc->fmrVmrAlignmentMode);
    EXPECT_FALSE(doc->iaHeaderBased);   // runs once
}

}  // namespace
