// The cortex-based VTC mask dialogs: exactly one resolution, the restrict box
// and its VTC file, the folder's one slash, a single mask refused, and the
// main window combining two masks from the dialog's list.
#include "surface/alignment/dialogs/cortex_based_vtc_mask_dlgs.h"

#include "app/document_window.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/msk_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/surface/sphere_window_fixture.h"
#include "tests/support/when_modal_shows.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Drives one dialog from start to end, so each step begins with what the step before it left. File
// choosers are answered from rec.fileAnswers instead of by a person, and the outcome is read back
// through values() and the boxes themselves.
TEST(CortexBasedVTCMaskDlg, ExactlyOneResolutionAndTheVTCFileFollowTheRestrictBox)
{
    RecordingFeedback rec;
    CortexBasedVTCMaskDlg dlg;
    // Starts at resolution 3, so the first click in the loop has to clear a box that is already
    // checked as well as set its own.
    dlg.setValues({-1, 3, 3, false, {}});
    struct Click { QCheckBox* box; int resolution; };
    // Clicking a checked box keeps it checked; any click leaves exactly one.
    for (const Click& c : {Click{dlg.m_Resolution1x1x1, 1}, Click{dlg.m_Resolution2x2x2, 2},
                           Click{dlg.m_Resolution2x2x2, 2}, Click{dlg.m_Resolution3x3x3, 3}}) {
        // click() toggles a checkable box. The second click on 2x2x2 would therefore leave no
        // resolution at all if the dialog did not set the box again.
        c.box->click();
        EXPECT_EQ(dlg.values().resolution, c.resolution);
        // values().resolution gives a single number and would not show two boxes checked at once,
        // so the boxes are counted too.
        EXPECT_EQ(int(dlg.m_Resolution1x1x1->isChecked()) + int(dlg.m_Resolution2x2x2->isChecked()) +
                      int(dlg.m_Resolution3x3x3->isChecked()),
                  1);
    }
    // One answer is queued for three clicks on the box. The first click uses it, the second only
    // unchecks, and the third finds no answer left, which plays the cancelled choice.
    rec.fileAnswers = {QStringLiteral("/data/run1.vtc")};
    dlg.m_RestrictToVTC->click();
    EXPECT_EQ(dlg.values().vtcFile, QStringLiteral("/data/run1.vtc"));
    EXPECT_TRUE(dlg.values().restrictToVTC);
    dlg.m_RestrictToVTC->click();
    EXPECT_TRUE(dlg.values().vtcFile.isEmpty());
    // A cancelled choice leaves the box checked with an empty field.
    dlg.m_RestrictToVTC->click();
    EXPECT_TRUE(dlg.values().restrictToVTC);
    EXPECT_TRUE(dlg.values().vtcFile.isEmpty());
    // The spin box clamps to its range, whose lower end is -10, so -20 is stored as -10 and not
    // refused.
    dlg.SamplingFromSpinBox->setValue(-20);
    EXPECT_EQ(dlg.values().samplingFrom, -10);
}

TEST(CombineCortexBasedVTCMasksDlg, FolderGetsOneSlashAndOneMaskIsRefused)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    // The working directory belongs to the whole process. It is put back at the end so that later
    // tests do not inherit a change from this one, such as a temporary folder that is deleted with
    // dir.
    const QString before = QDir::currentPath();
    CombineCortexBasedVTCMasksDlg dlg(nullptr, "CombineCortexBasedVTCMasksDlg", true);
    EXPECT_EQ(dlg.VTCMasksListBox->count(), 1);  // the form's own start entry
    dlg.setValues({{}, dir.path() + "/", "subjects.msk"});
    EXPECT_EQ(dlg.VTCMasksListBox->count(), 0);
    // The chooser may give the folder with or without its closing slash; both spellings must end
    // in the same text, with neither a missing nor a doubled slash.
    for (const QString& chosen : {dir.path(), dir.path() + "/"}) {
        rec.fileAnswers = {chosen};
        dlg.BrowseResultMaskFileBtn->click();
        EXPECT_EQ(dlg.m_ResultVTCMaskFolder->text(), dir.path() + "/");
    }
    // The dialog writes its result through this pointer when Go succeeds. The marker entry shows
    // whether a refused Go touched the caller's list.
    QStringList mainList{"untouched"};
    dlg.setMaskFileList(&mainList);
    rec.fileAnswers = {dir.filePath("a.msk")};
    dlg.AddMaskBtn->click();
    dlg.GoBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("you must specify at least two mask files"));
    EXPECT_EQ(mainList, QStringList{"untouched"});
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // Each Add click takes one answer, so the list becomes a, b, c. Deleting row 1 removes b, and
    // the accepted list must hold a and c in that order, without the marker entry.
    rec.fileAnswers = {dir.filePath("b.msk"), dir.filePath("c.msk")};
    dlg.AddMaskBtn->click();
    dlg.AddMaskBtn->click();
    dlg.VTCMasksListBox->setCurrentRow(1);
    dlg.DeleteMaskBtn->click();
    dlg.GoBtn->click();
    EXPECT_EQ(mainList, QStringList({dir.filePath("a.msk"), dir.filePath("c.msk")}));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    dlg.DeleteAllBtn->click();
    EXPECT_EQ(dlg.VTCMasksListBox->count(), 0);
    QDir::setCurrent(before);
}

// Adds nothing to the suite but a test name of its own; window and dir come from the base class.
class CombineMasksCommand : public MainWindowSuite {};

TEST_F(CombineMasksCommand, CombinesTwoMasksIntoTheNamedFile)
{
    RecordingFeedback rec;
    const QString before = QDir::currentPath();
    MskFileRecord a;
    // An extent of 4 x 2 x 2 at resolution 2 makes 2 x 1 x 1 cells, which is why cells holds two
    // bytes.
    a.resolution = 2, a.xEnd = 4, a.yEnd = 2, a.zEnd = 2;
    a.cells = {1, 0};
    MskFileRecord b = a;
    // The two masks do not overlap, so the expected {1, 1} can come from neither input alone.
    b.cells = {0, 1};
    QString why;
    ASSERT_TRUE(writeMskFile(dir.filePath("a.msk"), a, why)) << why.toStdString();
    ASSERT_TRUE(writeMskFile(dir.filePath("b.msk"), b, why)) << why.toStdString();
    // The answers are used in the order of the clicks below: two masks, then the result folder.
    // Reordering the clicks means reordering this list.
    rec.fileAnswers = {dir.filePath("a.msk"), dir.filePath("b.msk"), dir.path()};
    // Must be set up before the slot is called, because the slot does not return while its modal
    // dialog is open. A failed ASSERT in the lambda leaves only the lambda, so dialog.ran() is
    // checked separately afterwards.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<CombineCortexBasedVTCMasksDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("CombineCortexBasedVTCMasksDlg"));
        EXPECT_EQ(d->m_ResultVTCMaskFile->text(), QStringLiteral("subjects.msk"));
        EXPECT_EQ(d->VTCMasksListBox->count(), 0);
        d->AddMaskBtn->click();
        d->AddMaskBtn->click();
        d->BrowseResultMaskFileBtn->click();
        d->m_ResultVTCMaskFile->setText(QStringLiteral("both.msk"));
        d->GoBtn->click();
    });
    window->slotCombineCortexBasedVTCMasks();
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(window->nrOfMaskFilesToCombine, 2);
    MskFileRecord both;
    ASSERT_TRUE(readMskFile(dir.filePath("both.msk"), both, why)) << why.toStdString();
    EXPECT_EQ(both.cells, (std::vector<unsigned char>{1, 1}));
    QDir::setCurrent(before);
}

TEST_F(CombineMasksCommand, CreateCortexMaskRunsTheDialogAndWritesTheMaskOfTheMeshes)
{
    RecordingFeedback rec;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(openSphereOverVolume(*window, dir.path(), dir.filePath("ball.srf"), 3, 6));
    QString why;
    QWidget* window3D = window->workspaceZN()->activeChildWindow();
    const QString mask = dir.filePath("ball.msk");
    rec.fileAnswers = {mask};
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<CortexBasedVTCMaskDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("CortexBasedVTCMaskDlg"));
        EXPECT_EQ(d->values().samplingFrom, -1);
        EXPECT_EQ(d->values().samplingTo, 3);
        EXPECT_TRUE(d->m_Resolution3x3x3->isChecked());
        EXPECT_FALSE(d->m_RestrictToVTC->isChecked());
        // Both values are moved off their defaults, so the resolution of 2 found in the file shows
        // that the dialog's entries, and not the starting 3, reached the command.
        d->SamplingToSpinBox->setValue(1);
        d->m_Resolution2x2x2->click();
        d->GoBtn->click();
    });
    const SurfaceCommand* command = surfaceCommandForSlot("slotCreateCortexBasedVTCMask");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(runSurfaceCommand(*command, window3D));
    ASSERT_TRUE(dialog.ran());
    EXPECT_TRUE(rec.statusTexts.contains(QStringLiteral("Ready.")));
    MskFileRecord written;
    ASSERT_TRUE(readMskFile(mask, written, why)) << why.toStdString();
    EXPECT_EQ(written.resolution, 2);
    EXPECT_GT(countMaskCells(written), 0);
    // Box: the sphere of radius 6 about 16 with 2 voxels of margin.
    EXPECT_EQ(written.xStart, 8);
    // The upper end is 16 + 6 + 2 = 24, matching 16 - 6 - 2 = 8 at the lower end.
    EXPECT_EQ(written.xEnd, 24);
    QDir::setCurrent(before);
}
