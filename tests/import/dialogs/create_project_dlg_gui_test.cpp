// The create-project dialog offscreen, by object name: its form, the naming
// and project-kind logic, the overwrite question, the analysis of a
// pydicom-written first file, File > New creating an FMR, and the outside
// series of the creation tests through the dialog and the wizard.
#include "import/dialogs/create_project_dlg.h"
#include "import/dialogs/create_project_wizard_values.h"
#include "import/dialogs/create_project_wzd.h"
#include "import/dialogs/first_source_file.h"
#include "import/dialogs/ge_parameters_for_create_fmr_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/project_file.h"
#include "foundation/recording_feedback.h"
#include "import/import_globals.h"
#include "tests/import/import_test_support.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A DICOM series of 64x64 images from pydicom's MR_small.dcm: run1-0001-0000k.dcm.
bool writeSeries(const QString& folder, int images)
{
    // Each image k adds 7 * k to the base pixels, modulo 30000, so the images differ from file to
    // file and still fit signed 16 bits. The z position alternates between 0 and 5 mm, which makes
    // two slice places: six files in instance order are slices 1 and 2 of volume 1, then of volume
    // 2, then of volume 3.
    const QString script = QStringLiteral(R"(
import os, sys, warnings
import numpy as np
import pydicom
from pydicom.data import get_testdata_file
warnings.simplefilter("ignore")
base = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
for k in range(int(sys.argv[2])):
    ds = base.copy()
    ds.PixelData = ((base.pixel_array.astype(np.int32) + 7 * k) % 30000).astype("<i2").tobytes()
    ds.InstanceNumber = k + 1
    ds.ImagePositionPatient = [0, 0, 5.0 * (k % 2)]
    ds.save_as(os.path.join(sys.argv[1], "run1-0001-%05d.dcm" % (k + 1)), write_like_original=False)
print("ok")
)");
    QString out;
    // The script prints "ok" as its last statement, so a Python exception halfway, with part of
    // the files written, still counts as a failure here.
    return runPython(script, out, {folder, QString::number(images)}) && out.contains("ok");
}

// The import code keeps its last used values in globals, and some tests write them directly.
// Clearing them on both sides of a test keeps a preset of one test out of the next one's dialog,
// whatever order the tests run in.
class CreateProjectDlgTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override { resetImportGlobals(); }
    void TearDown() override { resetImportGlobals(); }
};

}  // namespace

TEST_F(CreateProjectDlgTest, FormNamingAndProjectKinds)
{
    // Built without presetCreateProjectDlg, so the checks below see the form's own defaults and
    // not values kept from an earlier creation.
    CreateProjectDlg dlg;
    EXPECT_EQ(dlg.objectName(), "CreateProjectDlg");
    EXPECT_EQ(dlg.windowTitle(), " Create Project");
    EXPECT_EQ(dlg.m_ProjectType->count(), 7);
    EXPECT_EQ(dlg.m_ProjectType->itemText(6), "--USER--");
    EXPECT_EQ(dlg.AdvancedBtn->text(), "Advanced >>");
    EXPECT_FALSE(dlg.m_AdvancedShown);
    EXPECT_EQ(dlg.m_STCPrefix->text(), "untitled-");
    EXPECT_EQ(dlg.m_MosaicXResolution->maximum(), 10000);
    dlg.AdvancedBtn->click();
    EXPECT_EQ(dlg.AdvancedBtn->text(), "Advanced <<");

    // the four naming boxes are one exclusive choice; a second click keeps it
    dlg.m_FuncNames_VolFixed_SlicesContinous->click();
    EXPECT_TRUE(dlg.m_FuncNames_VolFixed_SlicesContinous->isChecked());
    EXPECT_FALSE(dlg.m_AlphaSortNamingScheme->isChecked());
    // A plain check box would go off on a second click. The form has to turn it back on, otherwise
    // no naming scheme would be chosen and namingSchemeOf below would have nothing to answer with.
    dlg.m_FuncNames_VolFixed_SlicesContinous->click();
    EXPECT_TRUE(dlg.m_FuncNames_VolFixed_SlicesContinous->isChecked());
    // The scheme travels as a number: this box is 3, and the box with slices 1 to N per volume is
    // 2 in the presets test below. The number is what g_CreateNamingScheme keeps, so renumbering
    // the boxes would change the meaning of kept values.
    EXPECT_EQ(namingSchemeOf(dlg.values()), 3);

    // VMR: volume fields off, first volume "1", naming back to sorting
    dlg.m_NrOfFirstVol->setText("7");
    dlg.m_ProjectVMR->click();
    EXPECT_FALSE(dlg.m_NrOfVols->isEnabled());
    EXPECT_FALSE(dlg.m_SkipNVolumes->isEnabled());
    EXPECT_EQ(dlg.m_NrOfFirstVol->text(), "1");
    EXPECT_FALSE(dlg.m_PseudoAMRFromFirstVolume->isEnabled());
    EXPECT_TRUE(dlg.m_AlphaSortNamingScheme->isChecked());
    EXPECT_FALSE(dlg.m_MosaicSequence->isEnabled());
    // AMR after VMR keeps the pseudo-AMR box disabled
    dlg.m_ProjectAMR->click();
    EXPECT_FALSE(dlg.m_PseudoAMRFromFirstVolume->isEnabled());
    // Choosing FMR is what brings the volume fields and the pseudo-AMR box back; the AMR click
    // above leaves the latter as the VMR choice set it.
    dlg.m_ProjectFMR->click();
    EXPECT_TRUE(dlg.m_NrOfVols->isEnabled());
    EXPECT_TRUE(dlg.m_PseudoAMRFromFirstVolume->isEnabled());

    // mosaic Y from the image's aspect: 256 x 192 with tiles 64 wide
    dlg.m_XResolution->setValue(256);
    dlg.m_YResolution->setValue(192);
    dlg.m_MosaicSequence->click();
    EXPECT_EQ(dlg.m_MosaicYResolution->value(), 48);
    EXPECT_EQ(dlg.windowTitle(), " Create Project - Mosaic Sequence");
    // The mosaic suffix in the title belongs to the mosaic state, so leaving for VMR, which has no
    // mosaic, has to take it away again.
    dlg.m_ProjectVMR->click();
    EXPECT_EQ(dlg.windowTitle(), " Create Project");

    // ANALYZE axes only for ANALYZE; an unknown preset keeps the entry
    dlg.selectProjectTypeEntryFor("ANALYZE");
    EXPECT_TRUE(dlg.m_InvertAnalyze->isEnabled());
    // "NONE" is no entry of the list. The selection stays where it was instead of jumping to the
    // first entry or to none.
    dlg.selectProjectTypeEntryFor("NONE");
    EXPECT_EQ(dlg.m_ProjectType->currentText(), "ANALYZE");
}

TEST_F(CreateProjectDlgTest, PresetsFromTheKeptValues)
{
    // The globals are filled before the dialog exists and are carried into the form by
    // presetCreateProjectDlg, not by the constructor alone. The values differ from the form's
    // defaults, so a preset that is not applied shows up.
    g_DefaultCreateType = "GE_MR";
    g_CreateNamingScheme = 2;
    g_CreateProjectSkipNVolumes = 3;
    RawDataEndianType = 1;
    CreateProjectDlg dlg;
    presetCreateProjectDlg(dlg, "/data/");
    EXPECT_EQ(dlg.m_ProjectType->currentText(), "GE_MR");
    EXPECT_TRUE(dlg.m_FuncNames_VolChange_Slices_1_N->isChecked());
    EXPECT_FALSE(dlg.m_AlphaSortNamingScheme->isChecked());
    // The kept byte order 1 has to arrive as an unchecked big-endian box.
    EXPECT_FALSE(dlg.m_BigEndianByteOrder->isChecked());
    EXPECT_EQ(dlg.m_SkipNVolumes->value(), 3);
    // With 3 volumes skipped, a count of 4 leaves one volume to process. A count equal to the
    // skipped ones would be refused, as the test of the refused GO shows with 2 and 2.
    EXPECT_EQ(dlg.m_NrOfVols->value(), 4);
    EXPECT_EQ(dlg.m_TargetFolder->text(), "/data/");
}

TEST_F(CreateProjectDlgTest, GoAsksOnceBeforeReplacingTheSliceDataCreationWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // While it lives, this object takes the place of message boxes and file choosers: messages
    // collect in it, and yes/no answers and file names are taken from its queues. Answers must
    // therefore be queued before the click that asks for them.
    RecordingFeedback rec;
    CreateProjectDlg dlg;
    dlg.m_TargetFolder->setText(dir.path());
    dlg.StartBtn->click();   // nothing there: no question
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(rec.messages.empty());

    // storage format 2 writes "untitled.stc" (the "-" dropped), not "untitled-1.stc"
    QFile f(dir.filePath("untitled.stc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A second file that creation would write over. With two of them present there is still a
    // single question, which the message count of 1 below verifies.
    QFile g(dir.filePath("untitled_FMR.pos"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    CreateProjectDlg second;
    // The folder is given with a trailing slash here and without one in the other dialogs of this
    // test; both forms have to lead to the same file names.
    second.m_TargetFolder->setText(dir.path() + "/");
    rec.answers.push_back(false);
    second.StartBtn->click();
    // "No" neither accepts nor closes the dialog for good: the same object takes the second GO
    // below, which asks again because nothing was agreed to the first time.
    EXPECT_NE(second.result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages.size(), 1u);
    // The question names the prefix as typed, with its "-", although the file found on disk is
    // written without it.
    EXPECT_TRUE(rec.lastMessageText().contains("> untitled- <"));
    rec.answers.push_back(true);
    second.StartBtn->click();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages.size(), 2u);
    // a VMR writes no slice data: no question
    CreateProjectDlg vmr;
    vmr.m_TargetFolder->setText(dir.path());
    vmr.m_ProjectVMR->click();
    vmr.StartBtn->click();
    EXPECT_EQ(vmr.result(), QDialog::Accepted);
    // Still the two messages from before: the feedback object is shared by the three dialogs, so
    // the count runs on over the whole test.
    EXPECT_EQ(rec.messages.size(), 2u);
}

TEST_F(CreateProjectDlgTest, FirstDicomFileFillsTheFormFromNameAndHeader)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSeries(dir.path(), 2));
    RecordingFeedback rec;
    CreateProjectDlg dlg;
    // 32 is not the width of the test image, so the 64 expected further down can only come from
    // the file's header.
    dlg.m_XResolution->setValue(32);
    // An empty file name stands for a cancelled chooser. The form must stay empty and, just as
    // important, unlocked.
    rec.fileAnswers.push_back({});   // cancel: nothing changes
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_Prefix->text(), "");
    EXPECT_TRUE(dlg.m_Prefix->isEnabled());
    const QString first = dir.filePath("run1-0001-00001.dcm");
    rec.fileAnswers.push_back(first);
    dlg.SelectFirstSourceFileBtn->click();
    // The name run1-0001-00001.dcm is split at its dashes: "run1" is the prefix, "0001" the
    // volume, "00001" the file number and "dcm" the extension. The numbers stay text in the form
    // so that their leading zeros survive.
    EXPECT_EQ(dlg.m_Prefix->text(), "run1");
    EXPECT_EQ(dlg.m_NrOfFirstFile->text(), "00001");
    EXPECT_EQ(dlg.m_NrOfFirstVol->text(), "0001");
    EXPECT_EQ(dlg.m_FileExtension->text(), "dcm");
    // The widths of the two number fields are kept beside their texts, because the later file
    // names of the series have to be padded to the same length.
    EXPECT_EQ(dlg.m_FileNumberDigits, 5);
    EXPECT_EQ(dlg.m_VolumeNumberDigits, 4);
    EXPECT_EQ(dlg.m_XResolution->value(), 64);   // MR_small.dcm is 64 x 64, 16 bits
    EXPECT_EQ(dlg.m_YResolution->value(), 64);
    EXPECT_EQ(dlg.m_BytesPerPixel, 2);
    EXPECT_FALSE(dlg.m_MosaicSequence->isChecked());
    // A successful analysis locks the fields that were read from the name, while the number of
    // volumes stays open for the user.
    EXPECT_FALSE(dlg.m_Prefix->isEnabled());
    EXPECT_TRUE(dlg.m_NrOfVols->isEnabled());
    EXPECT_EQ(dlg.m_TargetFolder->text() + "/", dir.path() + "/");

    // This is the way from the form to the creation code: values() takes a copy of the form, and
    // applyCreateProjectDlgValues turns it into settings. It returns false if the values are
    // refused, so the settings are checked only after it succeeded.
    const CreateProjectDlgValues v = dlg.values();
    ProjectCreationSettings s;
    int storage = 1;
    ASSERT_TRUE(applyCreateProjectDlgValues(v, s, storage));
    EXPECT_EQ(s.createFirstSourceFile, first);
    EXPECT_EQ(s.createFileNamePrefix, "run1");
    // The text "00001" becomes the number 1 with 5 digits; only the two together give the file
    // name back.
    EXPECT_EQ(s.createFirstFileNumber, 1);
    EXPECT_EQ(s.createFileNumberDigits, 5);
    EXPECT_EQ(s.createImageColumns, 64);
    EXPECT_EQ(s.createSourceFormat, "DICOM");
}

TEST_F(CreateProjectDlgTest, PhilipsRecTakesItsValuesFromThePar)
{
    // The path is where Debian's python3-nibabel package puts its test data. An installation from
    // elsewhere can have nibabel without this file, hence the separate check for it after the
    // check for the module.
    const QString par = QStringLiteral("/usr/lib/python3/dist-packages/nibabel/tests/data/phantom_EPI_asc_CLEAR_2_1.PAR");
    SKIP_WITHOUT_PYTHON("nibabel");
    if (!QFile::exists(par))
        GTEST_SKIP() << "nibabel's test data missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The pair is matched by its base name, so the copied parameter file is renamed to run.PAR to
    // go with run.REC.
    ASSERT_TRUE(QFile::copy(par, dir.filePath("run.PAR")));
    // The image file is left empty on purpose: the slices, volumes and matrix expected below can
    // then come from nowhere but the PAR file.
    QFile rec(dir.filePath("run.REC"));
    ASSERT_TRUE(rec.open(QIODevice::WriteOnly));
    rec.close();
    RecordingFeedback rec2;
    rec2.fileAnswers.push_back(dir.filePath("run.REC"));
    CreateProjectDlg dlg;
    dlg.selectProjectTypeEntryFor("PHILIPS_REC");
    // Checked beforehand, so that the expected unchecked box shows the analysis setting the byte
    // order and not just a default.
    dlg.m_BigEndianByteOrder->setChecked(true);
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_Prefix->text(), "run");
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 9);
    EXPECT_EQ(dlg.m_NrOfVols->value(), 3);
    EXPECT_EQ(dlg.m_XResolution->value(), 64);
    EXPECT_EQ(dlg.m_YResolution->value(), 64);
    EXPECT_FALSE(dlg.m_BigEndianByteOrder->isChecked());
    EXPECT_EQ(dlg.m_BytesPerPixel, 2);
}

TEST_F(CreateProjectDlgTest, FileNewCreatesAnFmrFromAPydicomSeries)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSeries(dir.path(), 6));   // 2 slices x 3 volumes
    // The working directory belongs to the whole process. It is put back at the end, since later
    // tests would otherwise start in a temporary folder that no longer exists.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    RecordingFeedback rec;
    rec.fileAnswers.push_back(dir.filePath("run1-0001-00001.dcm"));
    auto window = std::make_unique<CerebrixZn>();
    // The unique_ptr owns the window. With Qt's delete-on-close left on, closing the window would
    // free it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    auto* action = window->findChild<QAction*>("fileNewAction");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    bool driven = false;
    // The callback is set up before the action is triggered, because trigger() does not return
    // while the modal dialog is open. It works the form from inside the dialog's event loop and
    // leaves any other modal widget alone; "driven" tells that it met the right one.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<CreateProjectDlg*>(w);
        if (!dlg)
            return;
        driven = true;
        dlg->SelectFirstSourceFileBtn->click();
        // The counts are set after the file was selected, as the analysis fills the same fields. 2
        // slices * 3 volumes use up the six files, and skipping 0 keeps all three volumes.
        dlg->m_NrOfSlices->setValue(2);
        dlg->m_NrOfVols->setValue(3);
        dlg->m_SkipNVolumes->setValue(0);
        dlg->StartBtn->click();
    });
    action->trigger();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(driven);
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled.fmr"))) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled.stc")));
    // the first volume as its own project and as the linked slice-image project
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled_firstvol.fmr")));
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled_firstvol_as_anat.amr")));
    // The type used for a creation is kept, so that the next dialog can be preset with it.
    EXPECT_EQ(g_DefaultCreateType, "DICOM");
    // The window goes first and the global pointer is cleared after it, so code that runs during
    // destruction still finds the main window.
    window.reset();
    pCXZNMainWnd = nullptr;
    QDir::setCurrent(cwd);
}

TEST_F(CreateProjectDlgTest, RefusedGoKeepsTheDialogOpenWithItsValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Neither row selects a source file. The first has volumes left to process and accepts any
    // error; the second has 2 - 2 = 0 volumes and has to be told so in the exact words, even
    // though the file is absent as well.
    const struct {
        const char* name;
        int volumes, skip;
        const char* message;
    } cases[] = {
        {"no source file", 3, 0, "ERROR"},
        {"every volume skipped", 2, 2, "ERROR: No volumes to process specified!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each row, so that a message from the first row cannot satisfy the
        // check of the second.
        RecordingFeedback rec;
        auto window = std::make_unique<CerebrixZn>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        pCXZNMainWnd = window.get();
        // Counted before the attempt: a refused creation may open a project window on the way, and
        // the check at the end wants the number back to this.
        const int windowsBefore = int(window->findChildren<QMdiSubWindow*>().size());
        bool keptOpen = false;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<CreateProjectDlg*>(w);
            if (!dlg)
                return;
            dlg->m_ProjectFMR->click();
            dlg->m_NrOfSlices->setValue(5);
            dlg->m_NrOfVols->setValue(c.volumes);
            dlg->m_SkipNVolumes->setValue(c.skip);
            // Five fields get values of the test's own, so a dialog that was rebuilt or reset
            // after the error would be noticed by its defaults.
            dlg->m_STCPrefix->setText("mine-");
            dlg->StartBtn->click();
            // GO runs the creation attempt inside the click, so the state can be read as soon as
            // click() returns, while the dialog is still in its modal loop.
            keptOpen = dlg->isVisible() && dlg->m_NrOfSlices->value() == 5 && dlg->m_NrOfVols->value() == c.volumes
                       && dlg->m_SkipNVolumes->value() == c.skip && dlg->m_STCPrefix->text() == "mine-";
            // Ends the modal loop. Without it slotFileNew below would never return, since the
            // refused GO leaves the dialog open.
            dlg->reject();
        });
        window->slotFileNew();
        EXPECT_TRUE(dialog.ran());
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(rec.hasMessageContaining(QLatin1String(c.message))) << rec.lastMessageText().toStdString();
        // The refused project's window, closed under the dialog, goes once the dialog's loop returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return int(window->findChildren<QMdiSubWindow*>().size()) == windowsBefore; }, 2000));
        window.reset();
        pCXZNMainWnd = nullptr;
    }
    QDir::setCurrent(cwd);
}

namespace {

bool writeBytes(const QString& path, qint64 bytes)
{
    // resize() on a new file extends it with zeros, which is all that is needed where a size is
    // worked out from the file's length. The file is closed when f goes out of scope.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(bytes);
}

}  // namespace

TEST_F(CreateProjectDlgTest, ScannerImageSizesFromTheFileSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* type;
        const char* name;
        qint64 bytes;
        int side;              // 0: the form keeps its resolution
        const char* heading;   // of the header page
    };
    // Each size is a fixed header plus two bytes per pixel of a square image. For b.MR, 7904 +
    // 131072 = 138976 bytes: less the header and halved that is 65536 pixels, so a side of 256.
    // The 100 bytes of short.ima do not even fill the 6144-byte header, so no side can be found.
    const Case cases[] = {
        {"SIEMENS", "a.ima", 6144 + 2 * 64 * 64, 64, "<h2>SIEMENS IMA header: a.ima</h2>"},
        {"GE_MR", "b.MR", 7904 + 2 * 256 * 256, 256, "<h2>GE header: b.MR"},
        {"GE_I", "I.001", 7904 + 2 * 128 * 128, 128, "<h2>GE header: I.001"},
        {"SIEMENS", "short.ima", 100, 0, "<h2>SIEMENS IMA header: short.ima</h2>"},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeBytes(file, c.bytes));
        RecordingFeedback rec;
        rec.fileAnswers.push_back(file);
        CreateProjectDlg dlg;
        dlg.m_ProjectVMR->click();   // GE_I asks its folder options only for FMR
        dlg.selectProjectTypeEntryFor(QLatin1String(c.type));
        // 32 x 48 is not square and matches none of the sizes in the table, so a kept resolution
        // and a computed one cannot be confused.
        dlg.m_XResolution->setValue(32);
        dlg.m_YResolution->setValue(48);
        dlg.SelectFirstSourceFileBtn->click();
        EXPECT_EQ(dlg.m_XResolution->value(), c.side ? c.side : 32) << c.name;
        EXPECT_EQ(dlg.m_YResolution->value(), c.side ? c.side : 48) << c.name;
        // The lock is independent of the size being found: the short file keeps the old resolution
        // and locks it all the same, and its header page is shown too.
        EXPECT_FALSE(dlg.m_XResolution->isEnabled());
        EXPECT_TRUE(rec.infoPage.contains(QLatin1String(c.heading))) << c.name;
    }
}

TEST_F(CreateProjectDlgTest, GEIFolderOptionsComeFirstAndAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Folders 005 and 025 with I.001 to I.010; 045 is missing.
    for (const char* folder : {"005", "025"}) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
        for (int k = 1; k <= 10; ++k)
            ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("%1/I.%2").arg(QLatin1String(folder)).arg(k, 3, 10,
                                                                                                           QLatin1Char('0'))),
                                   7904 + 2 * 64 * 64));
    }
    // Kept because selecting a GE_I file moves the working directory, which is checked further
    // down.
    const QString cwd = QDir::currentPath();
    RecordingFeedback rec;
    // The file name is queued before the cancelled attempt and must still be there afterwards.
    // That is how the test shows that the options form comes before the file chooser.
    rec.fileAnswers.push_back(dir.filePath("005/I.004"));
    CreateProjectDlg dlg;
    dlg.selectProjectTypeEntryFor("GE_I");
    dlg.m_NrOfSlices->setValue(7);
    // Cancel in the options form: no file is asked for and nothing changes.
    bool cancelled = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* options = qobject_cast<GEParametersForCreateFMRDlg*>(w);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->objectName(), "GEParametersForCreateFMRDlg");
        EXPECT_EQ(options->windowTitle(), " Create FMR Options FOR GE_I Files");
        EXPECT_EQ(options->Plus20SpinBox->maximum(), 999);
        EXPECT_EQ(options->Plus20SpinBox->singleStep(), 5);
        EXPECT_TRUE(options->m_UsePlus20Logic->isChecked());
        EXPECT_EQ(options->Plus20SpinBox->value(), 20);
        cancelled = true;
        options->CancelBtn->click();
    });
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(cancelled);
    // The queued name was not taken, so no chooser was opened after Cancel.
    EXPECT_EQ(rec.fileAnswers.size(), 1u);
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 7);

    // Accepted: the answers are kept in the dialog and the run is counted.
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* options = qobject_cast<GEParametersForCreateFMRDlg*>(w);
        ASSERT_NE(options, nullptr);
        options->OkBtn->click();
    });
    // This time the same queued name is used up: the options are accepted first, then the chooser
    // delivers 005/I.004.
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_TRUE(rec.fileAnswers.empty());
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 3);   // I.004: three slices before it
    EXPECT_EQ(dlg.m_NrOfVols->value(), 6);     // 9 + 9 files counted, 3 slices each
    EXPECT_EQ(dlg.m_XResolution->value(), 64);
    // Counting walks from folder 005 in steps of 20 to 025 and stops at 045, which does not exist.
    // The working directory is left in the last folder found.
    EXPECT_EQ(QDir::currentPath() + "/", QDir(dir.filePath("025")).absolutePath() + "/");

    const ModalCheck dialog3 = whenModalShows([](QWidget* w) {
        auto* options = qobject_cast<GEParametersForCreateFMRDlg*>(w);
        ASSERT_NE(options, nullptr);
        // Both settings are changed from the defaults seen in the first round, so the kept values
        // below cannot be the defaults.
        options->m_GuessSlicesAndVolumes->setChecked(false);
        options->Plus20SpinBox->setValue(25);
        options->OkBtn->click();
    });
    dlg.SelectFirstSourceFileBtn->click();   // no file answer left: cancelled chooser
    EXPECT_TRUE(dialog3.ran());
    // The options were accepted before the chooser was cancelled, so they stay although no file
    // was analysed. Cancelling the chooser does not undo them.
    EXPECT_FALSE(dlg.m_GEGuessSlicesAndVolumes);
    EXPECT_EQ(dlg.m_GEPlusValue, 25);
    // The step also has to leave the form through values(), the way by which the creation code
    // gets it.
    EXPECT_EQ(dlg.values().geFolderStep, 25);
    // Done before the temporary folder is removed at the end of the scope, as the process is still
    // standing inside its subfolder 025.
    QDir::setCurrent(cwd);
}

TEST_F(CreateProjectDlgTest, AnalyzePairReadByItsHeaderOnly)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString out;
    // Three different extents, 19 x 17 x 13, make a swapped axis visible. The header is written
    // big-endian with one byte per pixel, both unlike the form's starting state, and the second
    // image has a depth of 1.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import sys, numpy as np, nibabel as nib
for name, shape in (("vol", (19, 17, 13)), ("slice", (19, 17, 1))):
    hdr = nib.AnalyzeHeader(endianness=">")
    hdr.set_data_shape(shape)
    hdr.set_data_dtype(np.uint8)
    nib.AnalyzeImage(np.zeros(shape, dtype=np.uint8), np.eye(4), header=hdr).to_filename(sys.argv[1] + "/" + name + ".hdr")
print("ok")
)py"),
                          out, {dir.path()}))
        << out.toStdString();
    RecordingFeedback rec;
    CreateProjectDlg dlg;
    dlg.selectProjectTypeEntryFor("ANALYZE");
    dlg.m_NrOfSlices->setValue(5);
    // This has to come before the header is selected: the empty info page and the unchanged slice
    // count of 5 would prove nothing once a header was read into the same dialog.
    rec.fileAnswers.push_back(dir.filePath("vol.img"));   // the image file: no header read
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_FileExtension->text(), "img");
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 5);
    EXPECT_FALSE(dlg.m_BigEndianByteOrder->isChecked());
    EXPECT_TRUE(rec.infoPage.isEmpty());

    rec.fileAnswers.push_back(dir.filePath("vol.hdr"));
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_XResolution->value(), 19);
    EXPECT_EQ(dlg.m_YResolution->value(), 17);
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 13);
    // The byte order is recognised from the header itself; the box was still unchecked after the
    // image file was selected.
    EXPECT_TRUE(dlg.m_BigEndianByteOrder->isChecked());
    EXPECT_EQ(dlg.m_BytesPerPixel, 1);
    // The user picked the .hdr file, but the pixels are in the .img file, so the extension used
    // for the series is switched to that one.
    EXPECT_EQ(dlg.m_FileExtension->text(), "img");
    EXPECT_FALSE(dlg.m_AnalyzeSliceFiles);
    EXPECT_TRUE(rec.infoPage.contains("<h2>Analyze header: vol.hdr</h2>"));

    rec.fileAnswers.push_back(dir.filePath("slice.hdr"));
    dlg.SelectFirstSourceFileBtn->click();
    // A depth of 1 in the header means one file per slice, whereas vol.hdr with its depth of 13
    // left the flag off. The flag has to reach values() as well.
    EXPECT_TRUE(dlg.m_AnalyzeSliceFiles);
    EXPECT_TRUE(dlg.values().analyzeSliceFiles);
}

TEST_F(CreateProjectDlgTest, UserFormatsTiffAndSingleImages)
{
    QTemporaryDir app;
    ASSERT_TRUE(app.isValid());
    // Returns true only if bytes were really written, so an empty format file cannot slip through
    // as a valid case.
    auto writeText = [&](const char* name, const char* text) {
        QFile f(app.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(text) > 0;
    };
    ASSERT_TRUE(writeText("TIFF.uff", "Cols: 256 Rows: 256 Header: 0 Type: 1 A: 0 B: 0 C: 0 Multi: 0"));
    ASSERT_TRUE(writeText("RAW32.uff", "Cols: 0 Rows: 0 Header: 100 Type: 2 A: 0 B: 0 C: 0 Multi: 0"));
    ASSERT_TRUE(writeText("MULTI.uff", "FileVersion: 2 Cols: 96 Rows: 80 Header: 0 Type: 1 A: 0 B: 0 C: 0 Multi: 4"));
    // Ends after the matrix size and lacks the remaining fields. The format is still offered in
    // the list, and the failure comes when a file is to be read with it.
    ASSERT_TRUE(writeText("BROKEN.uff", "Cols: 64 Rows: 64"));
    const QString savedPath = PathToCerebrix;
    // Set before any dialog is built: the user formats are looked up under this folder, and a
    // format that is not in the list could not be selected below.
    PathToCerebrix = app.path();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QImage(256, 256, QImage::Format_Grayscale8).save(dir.filePath("ok.tif"), "TIFF"));
    ASSERT_TRUE(QImage(128, 128, QImage::Format_Grayscale8).save(dir.filePath("small.tif"), "TIFF"));
    ASSERT_TRUE(writeBytes(dir.filePath("bad.tif"), 50));
    // 100 + 4 * 1600 = 6500 bytes. The format file gives no columns or rows, so 40 x 40 has to be
    // worked out from the length: 6500 - 100 = 6400 bytes, by 4 is 1600 pixels.
    ASSERT_TRUE(writeBytes(dir.filePath("raw.dat"), 100 + 4 * 40 * 40));
    // Far too short for 96 x 80 pixels, which shows that this size is taken from the format file
    // and not from the data.
    ASSERT_TRUE(writeBytes(dir.filePath("multi.dat"), 10));

    struct Case {
        const char* format;
        const char* file;
        const char* message;   // empty: the form takes the size and locks
        int columns, rows;
    };
    const Case cases[] = {
        {"TIFF", "ok.tif", "", 256, 256},
        {"TIFF", "small.tif", "ERROR: At present, only 256 x 256 TIFF images supported!", 32, 48},
        {"TIFF", "bad.tif", "ERROR: Loading TIFF file failed!", 32, 48},
        {"RAW32", "raw.dat", "", 40, 40},   // four bytes per pixel after 100 header bytes
        {"MULTI", "multi.dat", "", 96, 80},
        {"BROKEN", "raw.dat",
         "No USER file format defined\n -> Use File->Open to open your format, Click Define UFF. ", 32, 48},
    };
    for (const Case& c : cases) {
        RecordingFeedback rec;
        rec.fileAnswers.push_back(dir.filePath(QLatin1String(c.file)));
        CreateProjectDlg dlg;
        dlg.selectProjectTypeEntryFor(QLatin1String(c.format));
        // Selecting an unknown name would silently keep the previous entry, so the row stops here
        // if its format was not listed.
        ASSERT_EQ(dlg.m_ProjectType->currentText(), QLatin1String(c.format));
        dlg.m_XResolution->setValue(32);
        dlg.m_YResolution->setValue(48);
        dlg.SelectFirstSourceFileBtn->click();
        // The message column doubles as the expected outcome: an empty string marks a row that
        // succeeds.
        const bool fails = *c.message != 0;
        if (fails)
            EXPECT_EQ(rec.lastMessageText(), QLatin1String(c.message)) << c.file;
        else
            EXPECT_TRUE(rec.messages.empty()) << c.file << ": " << rec.lastMessageText().toStdString();
        // A failed analysis leaves the 32 x 48 entered above untouched, including for small.tif,
        // which can be read but has a size that is not accepted.
        EXPECT_EQ(dlg.m_XResolution->value(), c.columns) << c.format << " " << c.file;
        EXPECT_EQ(dlg.m_YResolution->value(), c.rows) << c.format << " " << c.file;
        // A failure ends before the lock; several images per file leave the size editable.
        EXPECT_EQ(dlg.m_Prefix->isEnabled(), fails) << c.file;
        EXPECT_EQ(dlg.m_XResolution->isEnabled(), fails || QLatin1String(c.format) == "MULTI") << c.file;
    }
    // The application path is a global shared with the other tests, and the folder it points to is
    // about to be removed.
    PathToCerebrix = savedPath;
}

TEST_F(CreateProjectDlgTest, InterpolatedSiemensMosaicIsReportedInTheLogAndThePage)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("mosaic-0001-00001.dcm");
    // A 768 x 768 mosaic whose protocol says 36 slices of 64 x 48: twice the
    // protocol's matrix, so the tiles are 128 x 96.
    QString out;
    // The protocol is the ASCCONV text that Siemens scanners put into a private element, here
    // (0029,1020). 36 tiles make a 6 x 6 grid, and 768 / 6 = 128 is twice the base resolution of
    // 64; the 48 phase lines are doubled in the same way to 96.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import sys, warnings
import numpy as np
import pydicom
from pydicom.data import get_testdata_file
warnings.simplefilter("ignore")
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.Rows = ds.Columns = 768
ds.Manufacturer = "SIEMENS"
ds.PixelData = np.zeros((768, 768), dtype="<i2").tobytes()
protocol = b"""### ASCCONV BEGIN ###
sSliceArray.asSlice[0].sPosition.dTra    = -20
sKSpace.lBaseResolution                  = 64
sKSpace.lPhaseEncodingLines              = 48
lRepetitions                             = 9
alTR[0]                                  = 2000000
alTE[0]                                  = 30000
sSliceArray.lSize                        = 36
### ASCCONV END ###
"""
ds.add_new(0x00291020, "OB", protocol)
ds.save_as(sys.argv[1], write_like_original=False)
print("ok")
)py"),
                          out, {file}))
        << out.toStdString();
    RecordingFeedback rec;
    // The page starts as a finished HTML document, so that the test can see the header and the
    // note being put inside it and not after its closing tag.
    rec.infoPage = QStringLiteral("<html><body></body></html>");
    rec.fileAnswers.push_back(file);
    CreateProjectDlg dlg;
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_TRUE(dlg.m_MosaicSequence->isChecked());
    EXPECT_EQ(dlg.m_XResolution->value(), 768);
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 36);
    EXPECT_EQ(dlg.m_MosaicXResolution->value(), 128);
    EXPECT_EQ(dlg.m_MosaicYResolution->value(), 96);
    // lRepetitions counts the repeats after the first measurement: 9 repeats are 10 volumes.
    EXPECT_EQ(dlg.m_NrOfVols->value(), 10);
    EXPECT_EQ(dlg.m_NrOfVolsInIma->currentText(), "1");
    EXPECT_TRUE(rec.logLines.contains(QString::fromLatin1(kInterpolatedImagesLogLine)));
    // The header page with the protocol's TR, and the note before its end.
    EXPECT_TRUE(rec.infoPage.contains("<td>TR</td><td><b>2000</b></td><td>(Siemens)</td>"));
    // indexOf returns -1 if the note is absent, which the next check catches before the positions
    // are compared. The note must come after the header's heading.
    const qsizetype note = rec.infoPage.indexOf("DICOM images appear to be interpolated.");
    ASSERT_GE(note, 0);
    EXPECT_GT(note, rec.infoPage.indexOf("<h2>DICOM header: mosaic-0001-00001.dcm</h2>"));
    EXPECT_TRUE(rec.infoPage.trimmed().endsWith("</html>"));

    // The wizard takes the same layout for a diffusion run.
    CreateProjectWzdValues v;
    v.projectType = 4;
    v.dataFormat = 1;
    QString page;
    // The wizard's analysis works on a plain value struct, so it can be called without opening a
    // wizard. It has to reach the same tiles, 768 / 128 = 6 per row, and the same volume count as
    // the dialog. Times are turned from microseconds into milliseconds, so 30000 is shown as 30.
    ASSERT_TRUE(analyzeWizardFirstSourceFile(file, v, page));
    EXPECT_EQ(v.sliceColumns, 128);
    EXPECT_EQ(v.sliceRows, 96);
    EXPECT_EQ(v.mosaicDim, 6);
    EXPECT_EQ(v.volumesInFile, 1);
    EXPECT_EQ(v.nrOfVolumes, 10);
    EXPECT_TRUE(page.contains("<td>TE</td><td><b>30</b></td><td>(Siemens)</td>"));

    // For an anatomical project the same image is no mosaic.
    RecordingFeedback rec2;
    rec2.fileAnswers.push_back(file);
    CreateProjectDlg vmr;
    // The project kind is chosen before the file, because the analysis takes it into account when
    // it decides about the mosaic.
    vmr.m_ProjectVMR->click();
    vmr.SelectFirstSourceFileBtn->click();
    EXPECT_FALSE(vmr.m_MosaicSequence->isChecked());
    EXPECT_TRUE(rec2.logLines.isEmpty());
}

TEST_F(CreateProjectDlgTest, YokogawaMultiSliceFileGivesTheSliceCount)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The import tests' fixtures: three.mri holds three 64 x 64 data sets after 1024 bytes.
    QFile script(testSourcePath(QStringLiteral("tests/import/data/dicom_fixtures.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path()})) << out.toStdString();
    RecordingFeedback rec;
    CreateProjectDlg dlg;
    dlg.m_ProjectVMR->click();
    // A count of 9 is entered first, so the expected 3 has to come from the file.
    dlg.m_NrOfSlices->setValue(9);
    rec.fileAnswers.push_back(dir.filePath("three.mri"));
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_TRUE(dlg.m_YokogawaFile);
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 3);
    EXPECT_EQ(dlg.m_XResolution->value(), 64);
    EXPECT_TRUE(rec.infoPage.contains("<h2>DICOM header: three.mri</h2>"));
    // Only the layout value is of interest here, so the return value is ignored: it is the code by
    // which the creation learns that one file holds several slices.
    ProjectCreationSettings s;
    int storage = 1;
    (void)applyCreateProjectDlgValues(dlg.values(), s, storage);
    EXPECT_EQ(s.createDicomLayout, 2);

    // The same bytes without the ".mri" name are read as one data set.
    ASSERT_TRUE(QFile::copy(dir.filePath("three.mri"), dir.filePath("three.dcm")));
    // The decision rests on the file name's extension, not on the content. Analysing a second file
    // in the same dialog must also take the flag back, or the creation would read an ordinary file
    // by the multi-slice layout.
    rec.fileAnswers.push_back(dir.filePath("three.dcm"));
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_FALSE(dlg.m_YokogawaFile);
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 3);   // kept from before
}

TEST_F(CreateProjectDlgTest, MosaicSeriesProposesTheVolumesItsFilesHoldAndGoWarnsAboutFewer)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 60 mosaic files of 16 slices of 64 x 64 whose protocol names no repetitions,
    // and a file of another series beside them.
    QString out;
    // 256 / 64 = 4 tiles per row, so 16 slices fill the mosaic exactly. Leaving lRepetitions out
    // forces the number of volumes to be found by counting files, and anat_0001.dcm is there to
    // catch a count that takes the whole folder: that would give 61.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import os, sys, warnings
import numpy as np
import pydicom
from pydicom.data import get_testdata_file
warnings.simplefilter("ignore")
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.Rows = ds.Columns = 256
ds.Manufacturer = "SIEMENS"
ds.PixelData = np.zeros((256, 256), dtype="<i2").tobytes()
protocol = b"""### ASCCONV BEGIN ###
sSliceArray.asSlice[0].sPosition.dTra    = -20
sKSpace.lBaseResolution                  = 64
sKSpace.lPhaseEncodingLines              = 64
alTR[0]                                  = 2000000
alTE[0]                                  = 30000
sSliceArray.lSize                        = 16
### ASCCONV END ###
"""
ds.add_new(0x00291020, "OB", protocol)
for v in range(60):
    ds.InstanceNumber = v + 1
    ds.save_as(os.path.join(sys.argv[1], "vol_%04d.dcm" % (v + 1)), write_like_original=False)
ds.save_as(os.path.join(sys.argv[1], "anat_0001.dcm"), write_like_original=False)
print("ok")
)py"),
                          out, {dir.path()}))
        << out.toStdString();
    RecordingFeedback rec;
    rec.infoPage = QStringLiteral("<html><body></body></html>");
    rec.fileAnswers.push_back(dir.filePath("vol_0001.dcm"));
    CreateProjectDlg dlg;
    dlg.SelectFirstSourceFileBtn->click();
    ASSERT_TRUE(dlg.m_MosaicSequence->isChecked());
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 16);
    EXPECT_EQ(dlg.m_MosaicXResolution->value(), 64);
    EXPECT_EQ(dlg.m_NrOfVols->value(), 60);
    EXPECT_EQ(dlg.values().nrOfVolumes, 60);

    // Fewer volumes than the files hold: GO asks, No keeps the dialog open.
    dlg.m_NrOfVols->setValue(3);
    dlg.m_SkipNVolumes->setValue(2);
    // Selecting the file may already have recorded messages, so the question is counted from here.
    const size_t before = rec.messages.size();
    rec.answers.push_back(false);
    dlg.StartBtn->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages.size(), before + 1);
    EXPECT_TRUE(rec.lastMessageText().contains("hold 60 volumes"));
    // 3 volumes less 2 skipped leave 1. The question states what the project would really get, not
    // just the number typed in.
    EXPECT_TRUE(rec.lastMessageText().contains("the FMR gets 1 volumes after skipping 2"));

    // The wizard counts the same files.
    CreateProjectWzdValues w;
    w.projectType = 1;
    w.dataFormat = 1;
    QString page;
    ASSERT_TRUE(analyzeWizardFirstSourceFile(dir.filePath("vol_0001.dcm"), w, page));
    EXPECT_EQ(w.nrOfVolumes, 60);

    // Started in the middle of the series, the rest is proposed.
    rec.fileAnswers.push_back(dir.filePath("vol_0041.dcm"));
    CreateProjectDlg late;
    late.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(late.m_NrOfVols->value(), 20);
}

// Two new projects saved on quit into one folder: each gets slice data of its
// own name, holding what it held before.
TEST_F(CreateProjectDlgTest, TwoNewFmrsSavedOnQuitIntoOneFolderKeepTheirOwnData)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both series have the same file names and both projects get the default name, so they need
    // folders of their own until they are saved together into "out".
    const QStringList runs{dir.filePath("a"), dir.filePath("b")};
    QDir(dir.path()).mkdir("a");
    QDir(dir.path()).mkdir("b");
    QDir(dir.path()).mkdir("out");
    ASSERT_TRUE(writeSeries(runs[0], 6));   // 2 slices x 3 volumes
    ASSERT_TRUE(writeSeries(runs[1], 2));   // 2 slices x 1 volume
    const QString cwd = QDir::currentPath();
    RecordingFeedback rec;
    auto window = std::make_unique<CerebrixZn>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    auto* action = window->findChild<QAction*>("fileNewAction");
    ASSERT_NE(action, nullptr);
    QList<QByteArray> held;
    for (int r = 0; r < 2; ++r) {
        // Each creation runs in its own folder, so that the two untitled.stc files do not meet
        // before the quit.
        QDir::setCurrent(runs[r]);
        rec.fileAnswers.push_back(runs[r] + "/run1-0001-00001.dcm");
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<CreateProjectDlg*>(w);
            if (!dlg)
                return;
            dlg->SelectFirstSourceFileBtn->click();
            dlg->m_NrOfSlices->setValue(2);
            // The callback reads r by reference. That holds because it runs inside trigger(),
            // before the loop moves on.
            dlg->m_NrOfVols->setValue(r == 0 ? 3 : 1);
            dlg->m_SkipNVolumes->setValue(0);
            dlg->StartBtn->click();
        });
        action->trigger();
        ASSERT_TRUE(dialog.ran());
        QFile stc(runs[r] + "/untitled.stc");
        ASSERT_TRUE(stc.open(QIODevice::ReadOnly)) << rec.lastMessageText().toStdString();
        // The slice data are read back right after creation, as the reference for what each
        // project must still hold after the quit.
        held << stc.readAll();
    }
    // A condition of the test itself: if both held equally long data, a project saved with the
    // other's data could be harder to tell apart. 3 volumes against 1 rules that out.
    ASSERT_NE(held[0].size(), held[1].size());
    // Quit: Save for every question, each project named in the one folder.
    rec.defaultSaveChoice = SaveChoice::Save;
    // The names are handed out in the order the projects ask for them, so first.fmr is expected to
    // be the three-volume project and second.fmr the one-volume project.
    rec.fileAnswers = {dir.filePath("out/first.fmr"), dir.filePath("out/second.fmr")};
    const size_t warningsBefore = rec.messages.size();
    // close() returns true only if the window accepted closing; the save questions are answered
    // and the files written within this call.
    EXPECT_TRUE(window->close());
    // Messages from the two creations are left out; from the quit on, none may report an error.
    for (size_t i = warningsBefore; i < rec.messages.size(); ++i)
        EXPECT_FALSE(rec.messages[i].text.contains("ERROR")) << rec.messages[i].text.toStdString();
    const QStringList names{"first", "second"};
    QSet<QString> prefixes;
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(names[r].toStdString());
        ProjectFileRecord project;
        ProjectReadError error;
        QString why;
        ASSERT_TRUE(readFmrFile(dir.filePath("out/" + names[r] + ".fmr"), project, error, why)) << why.toStdString();
        // The project file refers to its slice data by this prefix, so the test follows the
        // reference as a later load would and does not assume a file name.
        prefixes.insert(project.Prefix);
        QFile stc(dir.filePath("out/" + project.Prefix + ".stc"));
        ASSERT_TRUE(stc.open(QIODevice::ReadOnly)) << project.Prefix.toStdString();
        EXPECT_EQ(stc.readAll(), held[r]);
        EXPECT_EQ(project.NrOfVolumes, r == 0 ? 3 : 1);
    }
    // Two distinct prefixes. With a shared one, the project saved last would have replaced the
    // data of the other.
    EXPECT_EQ(prefixes.size(), 2);
    // The name both projects started with must not turn up in the common folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("out/untitled.stc")));
    window.reset();
    pCXZNMainWnd = nullptr;
    QDir::setCurrent(cwd);
}

namespace {

// An empty type that gives this suite its own instantiation of PythonFixtureTest, and with it
// static members separate from those of suites using another tag.
struct OutsideTag {};

// The creation tests' outside series (tests/import/creation/data/scanner_cases.py),
// written once for the suite, over a settings store of its own.
class OutsideSeriesGuiTest : public PythonFixtureTest<OutsideTag>
{
protected:
    static void SetUpTestSuite()
    {
        // The settings store is created before the fixtures and lives as long as the suite, since
        // the outside series are written once and shared by its tests.
        s_settings = std::make_unique<TemporarySettingsStore>();
        runFixtureScriptAt(testSourcePath(QStringLiteral("tests/import/creation/data/scanner_cases.py")));
    }
    static void TearDownTestSuite()
    {
        // This function hides the base's static one of the same name, so the base has to be called
        // by hand. The settings store is released after it, in the reverse order of the set-up.
        PythonFixtureTest<OutsideTag>::TearDownTestSuite();
        s_settings.reset();
    }
    static inline std::unique_ptr<TemporarySettingsStore> s_settings;
};

}  // namespace

// An anatomical series named by UIDs, the unsigned one and a functional one
// named by UIDs, each made through File > New Project and through the wizard:
// the project holds the images pydicom reads, in the order of their places,
// as the engine's and the script calls' routes do (the creation tests' table).
TEST_F(OutsideSeriesGuiTest, DialogAndWizardStackOutsideSeriesByPlaceWithTheirValues)
{
    // The folder and the main window as they were, also after a failed row.
    struct Restore {
        // An ASSERT leaves the test function at once, so the clean-up sits in a destructor that
        // runs on that path too. The members are initialised in this order: the folder is noted
        // before the main window is made.
        QString cwd = QDir::currentPath();
        std::unique_ptr<CerebrixZn> window = std::make_unique<CerebrixZn>();
        ~Restore()
        {
            window.reset();
            pCXZNMainWnd = nullptr;
            QDir::setCurrent(cwd);
        }
    } restore;
    CerebrixZn* window = restore.window.get();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window;
    enum class Route { Dialog, Wizard };
    for (const char* name : {"uid_named", "unsigned_vmr", "uid_functional", "rules_spacing_disagrees_fmr"}) {
        const OutsideSeries& row = outsideSeries(name);
        // One volume means an anatomical project, more than one a functional project. This one
        // flag decides the project kind, the extra fields and where the result is read from.
        const bool functional = row.volumes > 1;
        for (const Route route : {Route::Dialog, Route::Wizard}) {
            SCOPED_TRACE(testing::Message() << name << " through the "
                                            << (route == Route::Dialog ? "dialog" : "wizard"));
            // Each row and route works on a copy in its own folder, for example uid_named_0_gui
            // and uid_named_1_gui, so files made by the dialog can neither raise an overwrite
            // question in the wizard nor pass for its result.
            const QString series = fixture(QStringLiteral("%1_%2_gui").arg(QLatin1String(name)).arg(int(route)));
            ASSERT_TRUE(copyOutsideSeries(row, dir->path(), series));
            const QString first = QDir(series).filePath(outsideSeriesFirst(row, reference));
            QDir::setCurrent(series);
            rec.clear();
            bool driven = false;
            if (route == Route::Dialog) {
                // The dialog asks a file chooser and needs a queued answer. The wizard route hands
                // the path straight to its page and queues nothing.
                rec.fileAnswers.push_back(first);
                const ModalCheck dialog = whenModalShows([&](QWidget* w) {
                    auto* dlg = qobject_cast<CreateProjectDlg*>(w);
                    if (!dlg)
                        return;
                    (functional ? dlg->m_ProjectFMR : dlg->m_ProjectVMR)->click();
                    // The project kind was clicked first, as it changes how the file is analysed;
                    // the counts follow after the analysis, which fills the same fields.
                    dlg->SelectFirstSourceFileBtn->click();
                    dlg->m_NrOfSlices->setValue(row.slices);
                    if (functional) {
                        dlg->m_NrOfVols->setValue(row.volumes);
                        dlg->m_SkipNVolumes->setValue(0);
                        dlg->m_STCPrefix->setText("run");
                    }
                    dlg->StartBtn->click();
                    // A refused GO leaves the result at something other than Accepted and the
                    // dialog open. It is then rejected, because slotFileNew would otherwise stay
                    // in the modal loop and the test would hang instead of failing.
                    driven = dlg->result() == QDialog::Accepted;
                    if (!driven)
                        dlg->reject();
                });
                window->slotFileNew();
                ASSERT_TRUE(dialog.ran());
            } else {
                const ModalCheck wizard = whenModalShows([&](QWidget* w) {
                    auto* wzd = qobject_cast<CreateProjectWzd*>(w);
                    if (!wzd)
                        return;
                    (functional ? wzd->projectTypePage->FMRRadioBtn : wzd->projectTypePage->VMRRadioBtn)
                        ->setChecked(true);
                    wzd->next();
                    wzd->next();
                    wzd->next();
                    // Name and first file are set on the page the three steps before lead to, and
                    // before the next step, so the pages that follow can be filled from the
                    // analysis.
                    wzd->selectFirstFilePage->projectNameEd->setText("run");
                    wzd->selectFirstFilePage->analyzeSelectedFirstSourceFile(first);
                    wzd->next();
                    wzd->nrOfSlicesPage->nrOfSlicesSpinBox->setValue(row.slices);
                    wzd->next();
                    // The volumes page is part of the functional path only. An anatomical project
                    // goes from the slices straight to the conclusion, so an extra step here would
                    // go wrong.
                    if (functional) {
                        wzd->nrOfVolumesPage->nrOfVolumesSpinBox->setValue(row.volumes);
                        wzd->nrOfVolumesPage->nrOfVolumesToSkipSpinBox->setValue(0);
                        wzd->next();
                    }
                    // Confirms that the steps above matched the wizard's pages before Finish is
                    // pressed.
                    EXPECT_EQ(wzd->currentId(), kWzdConclusionPage);
                    wzd->button(QWizard::FinishButton)->click();
                    // Finish hides the wizard when the project was made. If it is still visible
                    // the creation was refused, and it has to be rejected to end its modal loop.
                    driven = !wzd->isVisible();
                    if (!driven)
                        wzd->reject();
                });
                window->slotCreateProjectWizard();
                ASSERT_TRUE(wizard.ran());
            }
            // Checked out here because an ASSERT inside the callback would only leave the
            // callback, not the test.
            ASSERT_TRUE(driven) << rec.lastMessageText().toStdString();
            auto* made = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
            ASSERT_NE(made, nullptr);
            CerebrixZnDoc* doc = made->doc;
            // An anatomical project holds its images in memory. A functional one is read from its
            // .stc file instead, which is valid for storage format 2 alone and therefore asserted
            // first.
            std::vector<std::uint16_t> got(doc->V16Data.begin(), doc->V16Data.end());
            if (functional) {
                ASSERT_EQ(doc->DataStorageFormat, 2);
                got = rawU16(QDir(doc->ProjectFolder).filePath(doc->Prefix + QStringLiteral(".stc")));
            }
            // The function returns how many images differ from those pydicom read, so 0 means the
            // right pixels at the right places. The folder's files are listed on failure to show
            // what was created.
            EXPECT_EQ(wrongOutsideImages(row, dir->path(), got), 0)
                << QDir(doc->ProjectFolder).entryList(QDir::Files).join(' ').toStdString();
            if (functional) {
                // The first-volume project beside it (on by default in both): the first volume's slices in place.
                const QString firstVolume = QDir(doc->ProjectFolder)
                                                .filePath(QFileInfo(doc->FileName).completeBaseName()
                                                          + QStringLiteral("_firstvol.stc"));
                // The trailing 0 picks the first volume, so its file is compared with that
                // volume's slices and not with the whole series.
                EXPECT_EQ(wrongOutsideImages(row, dir->path(), rawU16(firstVolume), 0), 0)
                    << firstVolume.toStdString();
            }
            // Gone before an event loop runs again: a new volume's checks wait on a timer.
            window->destroyChildWindow(made);
            // This fixture does not clear the globals in a SetUp of its own, and one test runs
            // through all rows and routes. Without this call the values kept by one creation would
            // preset the next.
            resetImportGlobals();
        }
    }
}
