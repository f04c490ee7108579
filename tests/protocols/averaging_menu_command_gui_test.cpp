// Analysis > Event-Related Averaging...: nothing without an active window;
// the set-up window for a 2D document window, named, modal, filled from the
// document and deleted after it closes.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/event_related_averaging_dlg.h"
#include "tests/protocols/avg_test_support.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the averaging menu command in a real main window, once with no document window and once
// with one. The fixture builds the window and publishes it through the global pCXZNMainWnd before
// each test, then deletes it and resets the globals. The set-up window is modal, so its contents
// are read by a callback that is registered before the command is triggered and that also closes
// it.
class AveragingCommand : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1200, 900);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
    }
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
    }

    // A QPointer turns null when the window is deleted elsewhere, so the delete in TearDown then
    // does nothing.
    QPointer<CerebrixZn> window;
    RecordingFeedback rec;
};

TEST_F(AveragingCommand, WithoutAnActiveWindowOnlyTheStatusChanges)
{
    window->slotEventRelatedAVG();
    EXPECT_EQ(rec.statusTexts.value(rec.statusTexts.size() - 1),
              QStringLiteral(" Generate an event-related averaging (AVG) file..."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->findChildren<EventRelatedAveragingDlg*>().isEmpty());
}

TEST_F(AveragingCommand, DocumentWindowOpensTheSetUpWindowFilledFromItsDocument)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runAvgScript("avg_runs.py", {dir.path()}, out))
        << out.toStdString();
    MDIWindow* w = window->newMDIWindow(true);
    w->doc->TypeExtension = QStringLiteral(".vmr");
    w->doc->LinkedVTCFile = dir.filePath("run0.vtc");
    // The command works on the active window, so the new one is activated and pending events are
    // handled before the action is triggered.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    QApplication::processEvents();

    QString name;
    // -1 cannot be a list count, so a callback that never saw the set-up window fails the count
    // checks below.
    int runs = -1, conditions = -1;
    bool modal = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* shown) {
        auto* dlg = qobject_cast<EventRelatedAveragingDlg*>(shown);
        if (dlg) {
            name = dlg->objectName();
            modal = dlg->isModal();
            runs = dlg->FuncFilesLsWdg->count();
            conditions = dlg->ConditionLsWdg->count();
        }
        // Rejects whatever modal dialog is shown, even an unexpected one; otherwise trigger()
        // would stay inside the dialog and not return.
        qobject_cast<QDialog*>(shown)->reject();
    });
    window->findChild<QAction*>(QStringLiteral("eventRelatedAVGAction"))->trigger();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(name, QStringLiteral("EventRelatedAveraging"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(conditions, 2);
    EXPECT_TRUE(window->findChildren<EventRelatedAveragingDlg*>().isEmpty());   // deleted after it closed
}

}  // namespace
