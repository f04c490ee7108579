// Analysis > Independent Component Analysis... on a VMR window: the options
// dialog, the spatial ICA plug-in run through the main window's host, and the
// component overlay it opens; Cancel runs nothing.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "multivariate/dialogs/compute_ica_dlg.h"
#include "multivariate/dialogs/overlay_ica_dlg.h"
#include "pluginhost/plugin_parameters.h"
#include "tests/support/ica_test_vtc.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Starts the analysis from the main window and follows it to the maps, files and overlay it
// leaves. Each test makes a window with a blank volume, registers a callback that fills in and
// closes the modal dialog, and only then calls callCortexBasedICADlg. The fixture swaps the global
// plug-in path and the current folder for the length of a test and puts both back afterwards.
class IcaLaunchTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        m_plugins = PathToPlugins;
        m_folder = QDir::currentPath();
        PathToPlugins = QFileInfo(QStringLiteral(CXZN_UNMIXER_PLUGIN)).path();
        QDir::setCurrent(dir.path());   // the plug-in writes its lists in the current folder
    }
    void TearDown() override
    {
        // The process leaves the temporary folder before the base class tears down.
        QDir::setCurrent(m_folder);
        PathToPlugins = m_plugins;
        MainWindowSuite::TearDown();
    }

    // Returns null when no window or document could be made, so callers assert on it before going
    // on.
    CerebrixZnDoc* vmrWindow()
    {
        MDIWindow* w = window->newMDIWindow(true);
        if (!w || !w->doc)
            return nullptr;
        w->doc->TypeExtension = QStringLiteral(".vmr");
        w->doc->ResolutionX = w->doc->ResolutionY = w->doc->DimZ = 256;
        w->doc->VMRData.assign(size_t(256) * 256 * 256, 0);
        return w->doc;
    }
    // Finds the overlay by its object name among the children of the view. Null means that there
    // is no view or that no overlay was opened, which is what the Cancel test expects.
    OverlayICADlg* overlayOf(CerebrixZnDoc* doc) const
    {
        auto* view = qobject_cast<QWidget*>(doc->getCerebrixView());
        return view ? view->findChild<OverlayICADlg*>(QStringLiteral("OverlayICADlg")) : nullptr;
    }

    RecordingFeedback rec;

private:
    QString m_plugins, m_folder;
};

TEST_F(IcaLaunchTest, GoRunsTheSpatialIcaAndOpensTheComponentOverlay)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const QString vtc = dir.filePath(QStringLiteral("run1.vtc"));
    ASSERT_TRUE(writeIcaTestVtc(vtc, 40, 1));
    CerebrixZnDoc* doc = vmrWindow();
    ASSERT_TRUE(doc);
    // Queued before the launch, because the questions come up while callCortexBasedICADlg is still
    // running.
    rec.answers = {false};                            // no eigen file yet
    rec.inputAnswers = {QVariant(4), QVariant(2.0)};  // cluster size, z threshold

    QString shownIca;
    const ModalCheck options = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<ComputeICADlg*>(w);
        // An ASSERT in here leaves only the callback, not the test, so the test checks
        // options.ran() for itself afterwards.
        ASSERT_TRUE(dlg);
        dlg->VTCInputFileEd->setText(vtc);
        dlg->ResultingICAFileEd->setText(dir.filePath(QStringLiteral("run1.ica")));
        // The range 1 to 4 leads to the four components expected in the document and in the
        // overlay list.
        dlg->FirstEigenValueSpBx->setValue(1);
        dlg->LastEigenValueSpBx->setValue(4);
        // Read before Go is clicked, while the dialog is certain to exist.
        shownIca = dlg->ResultingICAFileEd->text();
        dlg->GoBtn->click();
    });
    window->callCortexBasedICADlg();
    ASSERT_TRUE(options.ran());

    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// Plugin>  ICA Plugin completed!")))
        << rec.logLines.join('\n').toStdString();
    ASSERT_EQ(doc->cmpNrOfMaps, 4);
    EXPECT_EQ(doc->CMPs[0].cmpMapName, QStringLiteral("IC 1"));
    EXPECT_EQ(doc->cmpVTCFileName, vtc);
    EXPECT_TRUE(QFile::exists(shownIca));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ICA.vox"))));
    // The block is reset after the run.
    EXPECT_TRUE(window->pluginDialogParameters().strings[0].isEmpty());

    OverlayICADlg* overlay = overlayOf(doc);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->ComponentListTrWdg->topLevelItemCount(), 4);
}

TEST_F(IcaLaunchTest, CancelRunsNothing)
{
    CerebrixZnDoc* doc = vmrWindow();
    ASSERT_TRUE(doc);
    const ModalCheck options = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<ComputeICADlg*>(w);
        ASSERT_TRUE(dlg);
        // A name is entered so that the empty string in the block afterwards shows that Cancel
        // dropped it.
        dlg->VTCInputFileEd->setText(QStringLiteral("/nowhere/run1.vtc"));
        dlg->CancelBtn->click();
    });
    window->callCortexBasedICADlg();
    ASSERT_TRUE(options.ran());
    EXPECT_EQ(doc->cmpNrOfMaps, 0);
    EXPECT_FALSE(overlayOf(doc));
    EXPECT_TRUE(window->pluginDialogParameters().strings[0].isEmpty());
    EXPECT_FALSE(rec.logLines.join('\n').contains(QStringLiteral("Plugin>")));
}

} // namespace
