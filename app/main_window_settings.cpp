// The main window's stored settings and its Preferences command.
#include "app/cerebrix_zn.h"

#include "app/preferences_transfer.h"
#include "app/settings_dlg.h"
#include "app/settings_globals.h"
#include "foundation/feedback.h"
#include "scripting/script_editor_main_window.h"
#include "foundation/modal_dialog_run.h"

#include <QApplication>
#include <QFile>
#include <QImageWriter>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>

#include <memory>

// Loads the stored preferences into the main window, writes them back, and lets the user edit them
// in a dialog. Reading stops with false if settings files had to be set aside or the values cannot
// be read; otherwise window placement, tree headings and file limit are applied in turn. The side
// bar must exist by then, or its part of the settings has nothing to act on.
bool CerebrixZn::readSettings()
{
    setSettingsStoreNames();
    // Checked before a store is made: making one reads the files.
    if (setAsideUnsafeSettingsFiles())
        return false;
    QSettings store;
    std::array<bool, kRecentFileTypeCount> treeOpen{};
    if (!readStoredPreferences(store, *this, treeOpen))
        return false;
    if (restoreWorkspace) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            const WindowPlacement placement = placeStoredWindow(windowSize, windowPosition, screen->virtualGeometry());
            resize(placement.size);
            if (placement.move)
                move(placement.position);
        }
    }
    for (int type = 0; type < kRecentFileTypeCount; ++type)
        setRecentFilesCategoryOpen(type, treeOpen[static_cast<size_t>(type)]);
    if (m_maxFilesShownSpinBox) {
        m_maxFilesShownSpinBox->setValue(maxShownRecentlyOpenedFilesPerType);
        // Read back because the spin box limits the value to 1 to 100. A stored 250 becomes 100,
        // and if the box already showed 100 it sends no signal, so only this line corrects the
        // variable.
        maxShownRecentlyOpenedFilesPerType = m_maxFilesShownSpinBox->value();
    }
    updateRecentlyOpenedFiles();
    return true;
}

void CerebrixZn::writeSettings()
{
    defaultVOIFile = voiList.voiFileName;
    // The names come before the store, because a default-made QSettings takes its location from
    // them.
    setSettingsStoreNames();
    QSettings store;
    SettingsWindowState window;
    window.size = size();
    window.position = pos();
    window.maximized = isMaximized();
    window.docksAndToolbarsState = saveState(0);
    window.appFontFamily = QApplication::font().family();
    // Without a side bar the tab number read earlier is written back unchanged.
    window.sidebarTab = m_dockTabWidget ? m_dockTabWidget->currentIndex() : sidebarTab;
    for (int type = 0; type < kRecentFileTypeCount; ++type)
        window.treeOpen[static_cast<size_t>(type)] = isRecentFilesCategoryOpen(type);
    fillScriptEditorWindowState(window);
    writeStoredPreferences(store, *this, window);
}

void CerebrixZn::slotSettings()
{
    setStatusBarString(QStringLiteral(" Change global preferences; settings are saved to disk and re-established "
                                      "when launching the program."));
    auto dlg = std::make_unique<SettingsDlg>(this);
    dlg->setObjectName(QStringLiteral("SettingsDlg"));
    fillSettingsDlg(*dlg, *this, QImageWriter::supportedImageFormats());
    // The dialog works on its own copies, so cancelling leaves the settings untouched.
    if (runDialogHoldingNothing(*dlg) != QDialog::Accepted)   // the program's settings only
        return;
    // Kept from before the values are taken over, so the script editor reloads only if the
    // start-up project really changed.
    const QString previousScriptProject = defaultScriptProject;
    takeSettingsDlgValues(*dlg, *this);
    showEEGMEGMenu();
    if (defaultScriptProject != previousScriptProject && m_scriptEditor)
        m_scriptEditor->loadProject(defaultScriptProject);  // the open editor follows the new start-up project
    setDefaultOpenGLDoubleBuffering(g_DoubleBuffer);
    updateWorkspaceBackground();
    dlg.reset();
    writeSettings();
}
