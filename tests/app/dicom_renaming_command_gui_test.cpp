// The DICOM renaming command from the File menu and the script call, the
// PNG-to-BMP utility, and the anatomical commands that open the slice-based
// alignment and the 16-bit contrast windows.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "preprocessing/dialogs/transform_amr_images_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/dialogs/rename_dicom_files_dlg.h"
#include "scripting/cerebrix_zn_interface.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each test works on the main window and the temporary folder it inherits, and drives real
// commands while a RecordingFeedback stands in for the user's answers. The two helpers belong
// together: fillFolder writes the files and reports the names they should get, and expectRenamed
// holds the folder against that map after a command has run.
class DicomRenamingCommandTest : public MainWindowSuite
{
protected:
    // pydicom's files under meaningless names; returns old name -> new name.
    QJsonObject fillFolder(const QString& folder)
    {
        // The checks here are EXPECT because ASSERT can't be used in a function that returns a
        // value. If the script fails or prints no valid JSON, the result is an empty object, which
        // expectRenamed then rejects.
        QFile file(testSourcePath(QStringLiteral("tests/import/data/dicom_renaming_fixtures.py")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString out;
        EXPECT_TRUE(runPython(QString::fromUtf8(file.readAll()), out, {folder})) << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object()["renamed"].toObject();
    }
    void expectRenamed(const QString& folder, const QJsonObject& renamed)
    {
        // An empty map would let the loop below pass without checking a single file.
        ASSERT_FALSE(renamed.isEmpty());
        for (auto it = renamed.begin(); it != renamed.end(); ++it) {
            // Folder and name are joined without a separator, so callers must pass a folder that
            // ends in "/".
            EXPECT_FALSE(QFile::exists(folder + it.key())) << it.key().toStdString();
            EXPECT_TRUE(QFile::exists(folder + it.value().toString())) << it.value().toString().toStdString();
        }
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process, so it is moved to the system's
        // temporary folder before the base class tears down, and a later test doesn't start in a
        // folder this test used.
        QDir::setCurrent(QDir::tempPath());
        MainWindowSuite::TearDown();
    }
};

TEST_F(DicomRenamingCommandTest, TheMenuCommandAndTheScriptCallRenameTheFolder)
{
    SKIP_WITHOUT_PYTHON("pydicom");
    RecordingFeedback rec;
    const QString folder = dir.path() + QStringLiteral("/");
    const QJsonObject renamed = fillFolder(folder);
    auto* action = window->findChild<QAction*>(QStringLiteral("renameDICOMFilesAction"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    // The check has to be set up before the trigger, since the dialog is handled while the command
    // is still running. An ASSERT inside the lambda leaves only the lambda, and if no dialog came
    // up its checks would be silently skipped, hence the ran() test afterwards.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<RenameDicomFilesDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("RenameDicomFilesDlg"));
        EXPECT_EQ(dlg->m_MaxBytesPerFile->text(), QStringLiteral("200000"));
        dlg->m_SelectedFolder->setText(folder);
        // click() does nothing on a disabled button, so the button is enabled by hand after the
        // folder is put straight into the field.
        dlg->GoBtn->setEnabled(true);
        dlg->GoBtn->click();
    });
    action->trigger();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(rec.statusTexts.contains(
        QStringLiteral(" Rename DICOM files based on header info to a \"series-volume-image\" naming scheme...")));
    expectRenamed(folder, renamed);
    // One success line is expected per file. The count is taken before the script call below, so
    // the second folder can't add to it.
    EXPECT_EQ(rec.logLines.filter(QStringLiteral("// Rename succeeded: ")).size(), renamed.size());

    // The script call renames a second folder the same way.
    QTemporaryDir other;
    const QString second = other.path() + QStringLiteral("/");
    const QJsonObject renamedToo = fillFolder(second);
    CerebrixZnInterface app(nullptr);
    app.RenameDicomFilesInDirectory(second);
    expectRenamed(second, renamedToo);
}

TEST_F(DicomRenamingCommandTest, PngImagesGetABmpCopyBesideThem)
{
    RecordingFeedback rec;
    // The odd width matters for BMP, whose rows are padded to a multiple of four bytes: at 24
    // bits, 5 pixels take 15 bytes and are stored as 16.
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(image.save(dir.filePath("a.png"), "PNG"));
    ASSERT_TRUE(image.save(dir.filePath("b.png"), "PNG"));
    // The answer to the folder question must be queued before the command asks for it.
    rec.fileAnswers.push_back(dir.path());
    window->convertPNGsToBMPs();
    for (const char* name : {"a", "b"}) {
        QImage copy;
        ASSERT_TRUE(copy.load(dir.filePath(QStringLiteral("%1.bmp").arg(QLatin1String(name))), "BMP")) << name;
        EXPECT_EQ(copy.size(), image.size());
        // Pixel (4, 2) is the last column of the last row of the 5 by 3 image.
        EXPECT_EQ(copy.pixel(4, 2), image.pixel(4, 2));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(name)))));
    }

    QTemporaryDir empty;
    rec.fileAnswers.push_back(empty.path());
    window->convertPNGsToBMPs();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("INFO: Could not find files in selected directory!")));
}

TEST_F(DicomRenamingCommandTest, AnatomicalCommandsOpenTheirWindowsOnlyForAVolume)
{
    RecordingFeedback rec;
    window->slotAlignVMRSlices();   // no volume: nothing
    window->callContrastBrightnessV16VMRDlg();
    EXPECT_TRUE(rec.statusTexts.isEmpty());

    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath("scan.vmr"), 4, 4, 4);
    ASSERT_NE(doc, nullptr);
    // These values sit on both sides of the point where the 16-bit result leaves zero, plus the
    // largest value a byte can hold.
    const unsigned char voxels[4] = {0, 10, 11, 255};
    std::copy(voxels, voxels + 4, doc->VMRData.begin());
    // Copied after the voxels are set, so that the comparison at the end shows whether the command
    // changed the 8-bit data.
    const std::vector<unsigned char> before = doc->VMRData;
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("SliceBasedAlignmentDlg"));
            // The command returns only once its modal window is closed.
            qobject_cast<QDialog*>(w)->reject();
        });
        window->slotAlignVMRSlices();
        EXPECT_TRUE(dialog.ran());
        EXPECT_TRUE(rec.statusTexts.contains(QStringLiteral(" SPECIAL COMMAND FOR ALIGNMENT OF HISTOLOGICAL SLICES...")));
    }
    {
        std::vector<int> made;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("ContrastBrightnessV16VMRDlg"));
            // The 16-bit values must be copied while the window is open, because the volume is
            // empty again when the command returns.
            made.assign(doc->V16Data.begin(), doc->V16Data.begin() + 4);
            qobject_cast<QDialog*>(w)->reject();
        });
        window->callContrastBrightnessV16VMRDlg();
        EXPECT_TRUE(dialog.ran());
        // The expected values follow (v - 10) * 32 with a floor at zero: 0 and 10 give 0, 11 gives
        // 32, and 255 gives 245 * 32 = 7840.
        EXPECT_EQ(made, (std::vector<int>{0, 0, 32, 7840}));
        EXPECT_TRUE(doc->V16Data.empty());   // the volume made for the window does not outlive it
        EXPECT_EQ(doc->VMRData, before);
        EXPECT_EQ(rec.statusTexts.back(), QStringLiteral(" Modify brightness and contrast..."));
    }
}

TEST_F(DicomRenamingCommandTest, ConversionToAmrPresetsTheDialogAndACancelledNameWritesNothing)
{
    RecordingFeedback rec;
    MDIWindow* w = window->newMDIWindow(true);
    ASSERT_NE(w, nullptr);
    // The project exists only in memory: the type and sizes are set directly on the document, with
    // no file behind them.
    w->doc->TypeExtension = QStringLiteral(".fmr");
    w->doc->ResolutionX = 64;
    w->doc->ResolutionY = 48;
    w->doc->NrOfSlices = 2;
    w->doc->NrOfVolumes = 3;
    // value(0) yields a null pointer on an empty list, where indexing would read out of range.
    window->workspaceZN()->setActiveSubWindow(window->workspaceZN()->subWindowList().value(0));
    const ModalCheck dialog = whenModalShows([](QWidget* dlgWidget) {
        auto* dlg = qobject_cast<TransformAMRImagesDlg*>(dlgWidget);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("TransformAMRImagesDlg"));
        const TransformAMRImagesValues v = transformAMRImagesValues(*dlg);
        // The old size comes from the document's 64 by 48, while the new size is the dialog's own
        // preset of 256 by 256.
        EXPECT_TRUE(dlg->m_OldWidth->value() == 64 && dlg->m_OldHeight->value() == 48);
        EXPECT_TRUE(v.newWidth == 256 && v.newHeight == 256 && v.bilinear && !v.invertIntensities &&
                    !v.invertBackground && v.backgroundThreshold == 40.0f);
        dlg->accept();
    });
    window->slotConvertFMRtoAMR();   // no file name answered: cancelled
    EXPECT_TRUE(dialog.ran());
    // value(0) gives an empty string if nothing was reported, so a missing status text fails the
    // check and doesn't crash the test.
    EXPECT_EQ(rec.statusTexts.value(0),
              QStringLiteral(" Convert first volume of FMR project to a pseudo-anatomical inplane AMR project..."));
    EXPECT_TRUE(w->doc->LoadAMRFile.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.amr"}).isEmpty());
}

}  // namespace
