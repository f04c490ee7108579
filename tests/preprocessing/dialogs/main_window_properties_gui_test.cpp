// The main window's FMR and DMR properties commands: one window of each kind,
// bound to the active document, hidden for other kinds, and let go of a
// document that closes.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/dialogs/dmr_properties_dlg.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "tests/support/temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PropertiesWindowsTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        closingCX = false;
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
    }
    MDIWindow* addProject(const char* type, const char* name, float tr)
    {
        MDIWindow* w = window->newMDIWindow(true);
        CerebrixZnDoc& d = *w->doc;
        d.TypeExtension = QString::fromLatin1(type);
        d.DocumentName = QString::fromLatin1(name) + d.TypeExtension;
        d.ProjectFolder = dir.path() + "/";
        d.FileName = d.ProjectFolder + d.DocumentName;
        d.NrOfSlices = 30;
        d.TR = tr;
        activate(w);
        return w;
    }
    void activate(QWidget* w)
    {
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
    }
    FMRPropertiesDlg* fmrDlg() const { return window->findChild<FMRPropertiesDlg*>("FMRPropertiesDlg"); }
    DMRPropertiesDlg* dmrDlg() const { return window->findChild<DMRPropertiesDlg*>("DMRPropertiesDlg"); }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PropertiesWindowsTest, FollowTheActiveProjectAndLetClosingDocumentsGo)
{
    RecordingFeedback rec;
    MDIWindow* first = addProject(".fmr", "run1", 2000);
    MDIWindow* second = addProject(".fmr", "run2", 1500);
    MDIWindow* diffusion = addProject(".dmr", "dwi", 9000);

    // The DMR command on a functional project says so; the menu entry runs it.
    activate(first);
    auto* dmrAction = window->findChild<QAction*>("dmrProjectPropertiesAction");
    ASSERT_NE(dmrAction, nullptr);
    ASSERT_TRUE(dmrAction->isEnabled());
    dmrAction->trigger();
    EXPECT_TRUE(rec.hasMessageContaining("Currently active document is not an DMR project."));
    EXPECT_EQ(dmrDlg(), nullptr);

    window->findChild<QAction*>("fmrProjectPropertiesAction")->trigger();
    FMRPropertiesDlg* fmr = fmrDlg();
    ASSERT_NE(fmr, nullptr);
    EXPECT_TRUE(fmr->isVisible());
    EXPECT_EQ(fmr->doc, first->doc.data());
    EXPECT_EQ(fmr->m_SliceTimeCorrectionTR->text(), "2000");
    // The position information comes from its own dialog; without values the box says so.
    ASSERT_TRUE(fmr->POSInfoBtn->isEnabled());
    fmr->POSInfoBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("does not contain header-based positioning information"));

    activate(second);
    EXPECT_EQ(fmr->doc, second->doc.data());
    EXPECT_EQ(fmr->m_SliceTimeCorrectionTR->text(), "1500");
    EXPECT_FLOAT_EQ(first->doc->TR, 2000.0f);

    activate(diffusion);
    EXPECT_FALSE(fmr->isVisible());
    window->slotDMRProjectProperties();
    DMRPropertiesDlg* dmr = dmrDlg();
    ASSERT_NE(dmr, nullptr);
    EXPECT_EQ(dmr->doc, diffusion->doc.data());
    EXPECT_EQ(dmr->m_SliceTimeCorrectionTR->text(), "9000");

    // Closed by the user: activation does not bring it back; the command does.
    activate(first);
    EXPECT_FALSE(dmr->isVisible());
    EXPECT_TRUE(fmr->isVisible());
    fmr->CloseBtn->click();
    activate(second);
    EXPECT_FALSE(fmr->isVisible());
    EXPECT_EQ(fmr->doc, second->doc.data());
    window->slotFMRProjectProperties();
    EXPECT_TRUE(fmr->isVisible());
    EXPECT_TRUE(fmr->showWithDocument);
    EXPECT_EQ(fmrDlg(), fmr);   // still the one window

    // Closing the bound document unbinds the window; its controls then do nothing.
    activate(diffusion);
    EXPECT_EQ(fmr->doc, second->doc.data());
    window->destroyChildWindow(second);
    QApplication::processEvents();
    EXPECT_EQ(fmr->doc, nullptr);
    fmr->m_SliceTimeCorrectionTR->setText("1000");
    EXPECT_FLOAT_EQ(first->doc->TR, 2000.0f);
    activate(first);
    EXPECT_EQ(fmr->doc, first->doc.data());
    window->destroyChildWindow(diffusion);
    QApplication::processEvents();
    EXPECT_EQ(dmr->doc, nullptr);
}
