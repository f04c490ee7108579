// Ctrl+E on a VMR with a two-within ANCOVA result from the independent AVA
// writer of data/ava_writer.py: the overlay dialog by its object name, the
// factor-B F test and its map in the document's native map store; Cancel
// leaves the store as it was.

#include "ancova/dialogs/overlay_ancova_dlg.h"
#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/when_modal_shows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>

namespace {

class OverlayAncovaCommandTest : public MainWindowSuite {
protected:
    // A VMR window whose document holds the two-within result.
    CerebrixZnDoc* vmrWithResult()
    {
        QString out;
        if (!writeAvaFixtures(dir.path(), out)) {
            ADD_FAILURE() << out.toStdString();
            return nullptr;
        }
        MDIWindow* w = window->newMDIWindow(true);
        if (!w || !w->doc)
            return nullptr;
        w->doc->TypeExtension = QStringLiteral(".vmr");
        w->doc->ResolutionX = w->doc->ResolutionY = w->doc->DimZ = 256;
        if (!w->doc->readANCOVAFile(dir.filePath("code2.ava"), 2, nullptr))
            return nullptr;
        return w->doc;
    }
    void pressCtrlE(const std::function<void(OverlayANCOVADlg*)>& act)
    {
        QAction* action = window->findChild<QAction*>(QStringLiteral("overlayANCOVAAction"));
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        const ModalCheck shown = whenModalShows([&act](QWidget* w) {
            auto* d = qobject_cast<OverlayANCOVADlg*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->objectName(), "OverlayANCOVADlg");
            act(d);
        });
        action->trigger();
        ASSERT_TRUE(shown.ran());
    }
    RecordingFeedback rec;
};

} // namespace

TEST_F(OverlayAncovaCommandTest, TheFactorBTestBecomesTheMap)
{
    SKIP_WITHOUT_PYTHON();
    CerebrixZnDoc* doc = vmrWithResult();
    ASSERT_TRUE(doc) << rec.lastMessageText().toStdString();
    pressCtrlE([](OverlayANCOVADlg* d) { d->ui.CancelBtn->click(); });
    EXPECT_EQ(doc->cmpNrOfMaps, 0);
    pressCtrlE([](OverlayANCOVADlg* d) {
        EXPECT_EQ(d->ui.ANCOVAStackedWidget->currentIndex(), 1);
        d->ui.TwoWithinFactorBFTestOp->click();
        d->ui.OkBtn->click();
    });
    EXPECT_EQ(doc->ancovaTestType, 2);
    ASSERT_EQ(doc->cmpNrOfMaps, 1) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc->CMPs[0].cmpMapName, "F Test - Factor B");
    EXPECT_EQ(doc->CMPs[0].cmpMapType, 4);   // an F map
}
