// The averaging dialog (its path list, type switch and refusal of an empty
// list) and the two main-window commands of this folder end to end: two VTCs
// averaged through "Combine 3D Data Sets...", and overlay colours edited,
// saved, loaded into another document and applied.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/dialogs/combine_3d_data_sets_dlg.h"
#include "maps/dialogs/overlay_lut_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/marker_tables.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

// Clicks the dialog's own buttons, with the answers queued in rec standing in for the file
// chooser. Each step builds on the one before: the folder "/d3" checked after the type switch is
// the one the removal left behind.
TEST(Combine3DDataSetsDlg, PathListTypesAndEmptyRefusal)
{
    // Not handed to the dialog, yet it answers its choosers and records its messages, so it has to
    // exist before the first click.
    RecordingFeedback rec;
    Combine3DDataSetsDlg dlg(nullptr, "Combine3DDataSetsDlg", true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Combine 3D Data Sets"));
    EXPECT_EQ(dlg.DataTypeBtnGrp->checkedId(), 1);
    EXPECT_EQ(dlg.DataTypeBtnGrp->id(dlg.m_CombineVTCs), 3);
    EXPECT_EQ(dlg.m_ResultingFileName->text(), QStringLiteral("Average.vmr"));
    EXPECT_TRUE(dlg.m_OpenResultFile->isChecked());
    EXPECT_EQ(dlg.FilesListBox->count(), 0);
    EXPECT_EQ(dlg.FilesListBox->selectionMode(), QAbstractItemView::ExtendedSelection);

    // One answer can hold several paths, one per line. "/d2/b.vmr" comes twice and makes one row,
    // so this round adds two rows and the next one a third. Sorted by name they are a.vmr of /d1,
    // a.vmr of /d3 and b.vmr.
    rec.fileAnswers.push_back(QStringLiteral("/d2/b.vmr\n/d1/a.vmr\n/d2/b.vmr"));
    dlg.AddFilesBtn->click();
    rec.fileAnswers.push_back(QStringLiteral("/d3/a.vmr"));
    dlg.AddFilesBtn->click();
    rec.fileAnswers.push_back(QString());   // a cancelled chooser changes nothing
    dlg.AddFilesBtn->click();
    ASSERT_EQ(dlg.FilesListBox->count(), 3);
    EXPECT_EQ(dlg.FilesListBox->item(0)->text(), QStringLiteral("a.vmr"));
    EXPECT_EQ(dlg.FilesListBox->item(1)->toolTip(), QStringLiteral("/d3/a.vmr"));
    // The folder comes from the first path added, /d2, not from the first row, which lies in /d1.
    EXPECT_EQ(dlg.m_ResultingFileFolder->text(), QStringLiteral("/d2"));
    // Removing row 0 takes out /d1/a.vmr only; the folder then follows the new first row, /d3.
    dlg.FilesListBox->item(0)->setSelected(true);
    dlg.RemoveFilesBtn->click();
    EXPECT_EQ(dlg.paths(), QStringList({"/d3/a.vmr", "/d2/b.vmr"}));
    EXPECT_EQ(dlg.m_ResultingFileFolder->text(), QStringLiteral("/d3"));

    // A type switch empties the list and resets the result name, but keeps the folder.
    dlg.m_CombineVTCs->click();
    EXPECT_EQ(dlg.FilesListBox->count(), 0);
    EXPECT_TRUE(dlg.paths().isEmpty());
    EXPECT_EQ(dlg.m_ResultingFileName->text(), QStringLiteral("Average.vtc"));
    EXPECT_FALSE(dlg.m_OpenResultFile->isChecked());
    EXPECT_FALSE(dlg.m_OpenResultFile->isEnabled());
    EXPECT_EQ(dlg.m_ResultingFileFolder->text(), QStringLiteral("/d3"));   // kept
    dlg.m_CombineVMRs->click();
    EXPECT_EQ(dlg.m_ResultingFileName->text(), QStringLiteral("Average.vmr"));
    EXPECT_TRUE(dlg.m_OpenResultFile->isEnabled());

    // Shown first, because result() is 0 before any click too: only isVisible() tells that the
    // refusal left the dialog open.
    dlg.show();
    dlg.AverageBtn->click();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("No files to average")));
}

namespace {

// rec is a member so that it outlives the handlers that run while a modal dialog is open and queue
// answers in it. Each test gets a fresh one.
class MainWindowMapDialogs : public MainWindowSuite
{
protected:
    // Opens a document window of the given type and makes it the active one, which the commands
    // below then work on. The type is set before the activation, so code reacting to the
    // activation already sees it.
    MDIWindow* addDocumentWindow(const char* type)
    {
        MDIWindow* w = window->newMDIWindow(true);
        w->doc->TypeExtension = QString::fromLatin1(type);
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
        return w;
    }
    // Null when no action has this object name, so callers test the pointer before they use it.
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    RecordingFeedback rec;
};

}  // namespace

TEST_F(MainWindowMapDialogs, CombineCommandAveragesTwoVtcs)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QFile script(testDataPath(QStringLiteral("average_inputs.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The script has two uses: given a folder it writes the input files there, given "--check" it
    // compares a result with the mean of the inputs.
    const QString writer = QString::fromUtf8(script.readAll());
    QString out;
    ASSERT_TRUE(runPython(writer, out, {dir.path()})) << out.toStdString();
    QAction* combine = action("combine3DDataSetsAction");
    ASSERT_TRUE(combine && combine->isEnabled());
    const QStringList inputs = {dir.filePath("t2.vtc"), dir.filePath("t1.vtc")};
    // Registered before trigger(), since the dialog is open only while that call runs. A failed
    // ASSERT leaves just this lambda, and dialog.ran() below tells whether it was entered at all.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<Combine3DDataSetsDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("Combine3DDataSetsDlg"));
        EXPECT_TRUE(d->m_CombineVMPs->isHidden());
        d->m_CombineVTCs->click();
        rec.fileAnswers.push_back(inputs.join(QLatin1Char('\n')));
        d->AddFilesBtn->click();
        // The type has to be chosen before the files and the name, as switching it clears both.
        // The folder is left as the added files set it, which puts Mean.vtc into dir.
        d->m_ResultingFileName->setText(QStringLiteral("Mean.vtc"));
        d->AverageBtn->click();
    });
    combine->trigger();
    EXPECT_TRUE(dialog.ran());
    const QString result = dir.filePath("Mean.vtc");
    ASSERT_TRUE(QFileInfo::exists(result)) << rec.lastMessageText().toStdString();
    const std::vector<double> n =
        referenceNumbers(writer, QStringList{QStringLiteral("--check"), result, QStringLiteral("vtc")} + inputs);
    // The check prints a single number, the count of differing values.
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], 0.0);
}

TEST_F(MainWindowMapDialogs, OverlayColoursTravelThroughAnOltFile)
{
    QAction* lut = action("overlayLUTAction");
    ASSERT_TRUE(lut && lut->isEnabled());
    // No document is open yet, so the command only reports this and no dialog handler is needed.
    lut->trigger();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No FMR, DMR or VMR document available."));

    // Applying colours also changes this global table, so its red values are kept here and put
    // back at the end for the tests that follow.
    const std::array<std::uint8_t, 20> savedR = g_lut_r;
    MDIWindow* first = addDocumentWindow(".vmr");
    const QString file = dir.filePath("mine");
    const ModalCheck edit = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<OverlayLookUpTableDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("OverlayLookUpTableDlg"));
        EXPECT_FALSE(d->m_UpdateMPOverelayOption->isEnabled());
        // The value of this box ends up in overlayColorR[4]. The file name queued next has no
        // extension; saving adds ".olt".
        d->R5SpinBox->setValue(17);
        rec.fileAnswers.push_back(file);
        d->SaveOLTBtn->click();
        d->OkBtn->click();
    });
    lut->trigger();
    EXPECT_TRUE(edit.ran());
    EXPECT_EQ(first->doc->overlayColorR[4], 17);
    ASSERT_TRUE(QFileInfo::exists(file + ".olt"));

    // The new document still has 255 here, so the 17 expected later must come from the loaded file
    // and not from the first document.
    MDIWindow* second = addDocumentWindow(".fmr");
    EXPECT_EQ(second->doc->overlayColorR[4], 255);
    const ModalCheck load = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<OverlayLookUpTableDlg*>(w);
        ASSERT_NE(d, nullptr);
        rec.fileAnswers.push_back(file + ".olt");
        // Leaving by Cancel after Apply Now does not take the applied colours back: 17 stays in
        // the document and in g_lut_r.
        d->LoadOLTBtn->click();
        d->ApplyNowBtn->click();
        d->CancelBtn->click();
    });
    lut->trigger();
    EXPECT_TRUE(load.ran());
    EXPECT_EQ(second->doc->overlayColorR[4], 17);
    EXPECT_EQ(g_lut_r[4], 17);
    g_lut_r = savedR;
}
