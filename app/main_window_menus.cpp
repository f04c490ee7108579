// The main window's menu bar: eleven menus built once from the tables below.
// An entry whose command has not been built yet stays disabled.
#include "app/cerebrix_zn.h"
#include "app/command_hold.h"

#include "app/main_window_menu_table.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

using Slot = void (CerebrixZn::*)();

// The commands that exist so far, by the name of the slot they run.
Slot slotForName(const char* name)
{
    // Each row pairs the text found in a MenuEntry's slot field with the member function to run.
    // The match is exact and case-sensitive, and the compiler cannot check it: a name spelt
    // differently in the two tables makes slotForName return null, and makeAction then goes on to
    // the surface commands. A new window command therefore needs a row here as well as its menu
    // entry.
    static const struct
    {
        const char* name;
        // Slot only fits members that take no argument and return nothing, so the checked flag
        // carried by QAction::triggered does not reach these commands. The slot of a checkable
        // entry has to find out the state by itself.
        Slot slot;
    } kBuilt[] = {
        {"slotFileQuit", &CerebrixZn::slotFileQuit},
        {"slotExportToAnalyze", &CerebrixZn::slotExportToAnalyze},
        {"slotSaveSnapshot", &CerebrixZn::slotSaveSnapshot},
        {"slotSettings", &CerebrixZn::slotSettings},
        {"slotViewToolBar", &CerebrixZn::slotViewToolBar},
        {"slotViewToolBox", &CerebrixZn::slotViewToolBox},
        {"slotViewMeshToolBox", &CerebrixZn::slotViewMeshToolBox},
        {"slotViewStatusBar", &CerebrixZn::slotViewStatusBar},
        {"slotShowAboutDlg", &CerebrixZn::slotShowAboutDlg},
        {"slotToggleFileOverview", &CerebrixZn::slotToggleFileOverview},
        {"slotUsersGuide", &CerebrixZn::slotUsersGuide},
        {"slotShowUsersGuideOnWeb", &CerebrixZn::slotShowUsersGuideOnWeb},
        {"slotShowGSGsOnWeb", &CerebrixZn::slotShowGSGsOnWeb},
        {"slotShowPresentationsOnWeb", &CerebrixZn::slotShowPresentationsOnWeb},
        {"slotReleaseNotes", &CerebrixZn::slotReleaseNotes},
        {"slotShowPluginsWebPage", &CerebrixZn::slotShowPluginsWebPage},
        {"slotDescribePlugins", &CerebrixZn::slotDescribePlugins},
        {"slotLinearCorrelation", &CerebrixZn::slotLinearCorrelation},
        {"slotSingleStudyGLM", &CerebrixZn::slotSingleStudyGLM},
        {"slotMultiStudyGLM", &CerebrixZn::slotMultiStudyGLM},
        {"slotOverlayGLM", &CerebrixZn::slotOverlayGLM},
        {"slotComputeANCOVA", &CerebrixZn::slotComputeANCOVA},
        {"slotOverlayANCOVA", &CerebrixZn::slotOverlayANCOVA},
        {"slotVTCPreprocessing", &CerebrixZn::slotVTCPreprocessing},
        {"slotShowSamplesDataWebPage", &CerebrixZn::slotShowSamplesDataWebPage},
        {"slotShowWikiWebPage", &CerebrixZn::slotShowWikiWebPage},
        {"slotShowForumsWebPage", &CerebrixZn::slotShowForumsWebPage},
        {"slotShowKnownIssuesWebPage", &CerebrixZn::slotShowKnownIssuesWebPage},
        {"slotAutomaticWebUpdate", &CerebrixZn::slotAutomaticWebUpdate},
        {"slotNewScriptFunction", &CerebrixZn::slotNewScriptFunction},
        {"slotCallQSEditor", &CerebrixZn::slotCallQSEditor},
        {"slotStimulationProtocol", &CerebrixZn::slotStimulationProtocol},
        {"slotSliceBasedAlignment", &CerebrixZn::slotSliceBasedAlignment},
        {"slotRenameDICOMFiles", &CerebrixZn::slotRenameDICOMFiles},
        {"slotVTCProperties", &CerebrixZn::slotVTCProperties},
        {"slotMTCProperties", &CerebrixZn::slotMTCProperties},
        {"slotConvertFMRtoAMR", &CerebrixZn::slotConvertFMRtoAMR},
        {"slotAverageOverTimeAndConvertToAMR", &CerebrixZn::slotAverageOverTimeAndConvertToAMR},
        {"slotAlignVMRSlices", &CerebrixZn::slotAlignVMRSlices},
        {"slotPeelBrain", &CerebrixZn::slotPeelBrain},
        {"slotShowIntensityHistogram", &CerebrixZn::slotShowIntensityHistogram},
        {"slotCortexThicknessMeasurement", &CerebrixZn::slotCortexThicknessMeasurement},
        {"slotAdvancedSegmentationTools", &CerebrixZn::slotAdvancedSegmentationTools},
        {"callContrastBrightnessV16VMRDlg", &CerebrixZn::callContrastBrightnessV16VMRDlg},
        {"slotV16Tools", &CerebrixZn::slotV16Tools},
        {"slotVolumeTools", &CerebrixZn::slotVolumeTools},
        {"slotVMRProjectProperties", &CerebrixZn::slotVMRProjectProperties},
        {"slotFMRProjectProperties", &CerebrixZn::slotFMRProjectProperties},
        {"slotDMRProjectProperties", &CerebrixZn::slotDMRProjectProperties},
        {"slotEventRelatedAVG", &CerebrixZn::slotEventRelatedAVG},
        {"slotFileNew", &CerebrixZn::slotFileNew},
        {"slotCreateProjectWizard", &CerebrixZn::slotCreateProjectWizard},
        {"slotLayoutOptions", &CerebrixZn::slotLayoutOptions},
        {"callContrastBrightnessDlg", &CerebrixZn::callContrastBrightnessDlg},
        {"slotFMRPreprocessing", &CerebrixZn::slotFMRPreprocessing},
        {"callTimeCourseMovieDlg", &CerebrixZn::callTimeCourseMovieDlg},
        {"slotCreateVTCFile", &CerebrixZn::slotCreateVTCFile},
        {"slotCreateVDWFile", &CerebrixZn::slotCreateVDWFile},
        {"slotLinkVTCFile", &CerebrixZn::slotLinkVTCFile},
        {"slotCoregisterDMRToVMR", &CerebrixZn::slotCoregisterDMRToVMR},
        {"callVoxelBetaPlotDlg", &CerebrixZn::callVoxelBetaPlotDlg},
        {"callCortexBasedICADlg", &CerebrixZn::callCortexBasedICADlg},
        {"callOverlayICADlg", &CerebrixZn::callOverlayICADlg},
        {"slotMultiVoxelPatternAnalysis", &CerebrixZn::slotMultiVoxelPatternAnalysis},
        {"slotRegionOfInterestAnalysis", &CerebrixZn::slotRegionOfInterestAnalysis},
        {"slotCreateMaskFromVMP", &CerebrixZn::slotCreateMaskFromVMP},
        {"slotCreateVOIsFromVMPClusters", &CerebrixZn::slotCreateVOIsFromVMPClusters},
        {"slotGlassBrainOfVMPClusters", &CerebrixZn::slotGlassBrainOfVMPClusters},
        {"callCombine3DDataSetsDlg", &CerebrixZn::callCombine3DDataSetsDlg},
        {"callOverlayLUTDlg", &CerebrixZn::callOverlayLUTDlg},
        {"slotOverlayMaps", &CerebrixZn::slotOverlayMaps},
        {"slotOverlayCMPs", &CerebrixZn::slotOverlayCMPs},
        {"slotOverlayFMRorDMRMaps", &CerebrixZn::slotOverlayFMRorDMRMaps},
        {"slotCombineCortexBasedVTCMasks", &CerebrixZn::slotCombineCortexBasedVTCMasks},
        {"slotLoadMesh", &CerebrixZn::slotLoadMesh},
        {"slotAddMesh", &CerebrixZn::slotAddMesh},
        {"slotCreateMesh", &CerebrixZn::slotCreateMesh},
        {"slotTrackFibers", &CerebrixZn::slotTrackFibers},
        {"slotVisualizeTensors", &CerebrixZn::slotVisualizeTensors},
        {"slotTrackFibersFromVOIsDlg", &CerebrixZn::slotTrackFibersFromVOIsDlg},
        {"slotAnalyzeDiffusionData", &CerebrixZn::slotAnalyzeDiffusionData},
        {"slotVDWProperties", &CerebrixZn::slotVDWProperties},
        {"slotSetHeadFiducials", &CerebrixZn::slotSetHeadFiducials},
        {"slotEMEGSuite", &CerebrixZn::slotEMEGSuite},
    };
    // The first match wins, so a second row with the same name would have no effect. The scan runs
    // once for each action that is made, not each time the user picks an entry.
    for (const auto& built : kBuilt) {
        if (qstrcmp(built.name, name) == 0)
            return built.slot;
    }
    // Null is a normal answer, not an error: it covers an empty slot name as well as a name that
    // has no row.
    return nullptr;
}

// Turns a bare image name into a path in the Qt resources, so "open" becomes ":/images/open.png".
// A null or empty name gives a null icon, and the entry then shows its text alone.
QIcon menuIcon(const char* image)
{
    if (!image || !*image)
        return {};
    return QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(image)));
}

}  // namespace

// Builds one action and settles its command in a fixed order: a window slot from kBuilt, else a
// surface command, else no command and a disabled entry. A name known to both lookups would run
// the window slot. The action's parent is the main window, not the menu, which is what lets
// initMenuBar find it by object name among the window's direct children.
QAction* CerebrixZn::makeAction(const MenuEntry& entry)
{
    auto* action = new QAction(menuIcon(entry.image), tr(entry.text), this);
    action->setObjectName(QLatin1String(entry.objectName));
    if (entry.shortcut && *entry.shortcut)
        action->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
    // The action has to be checkable before a checked state can take effect. Nothing is connected
    // yet at this point, so setting the initial state cannot run the command.
    if (entry.checkable) {
        action->setCheckable(true);
        action->setChecked(entry.checked);
    }
    // With the default NoRole, Qt leaves the entry where the table puts it. Otherwise, on macOS,
    // Qt may move an entry into the application menu because of words in its text.
    action->setMenuRole(entry.role);
    if (Slot slot = slotForName(entry.slot)) {
        connectCommand(action, &QAction::triggered, this, slot);
    } else if (const SurfaceCommand* command = surfaceCommandForSlot(entry.slot)) {
        // A surface command: enabled once the 3D view has its operation.
        const QString name = QLatin1String(entry.slot);
        // The lambda keeps its own copy of the name and hands that to runSurfaceCommand, so it
        // depends on neither the entry nor the command pointer after this function returns.
        connectCommand(action, &QAction::triggered, this, [this, name] { runSurfaceCommand(name); });
        action->setEnabled(surfaceCommandBuilt(*command));
    } else {
        action->setEnabled(false);  // the command arrives later; nothing pretends to work
    }
    return action;
}

// Appends the entries in table order and calls itself for sub-menus. A sub-menu's objectName does
// two jobs: it becomes the Qt object name, and it is the key under which subMenuEntries finds the
// list. The recursion ends at lists without SubMenu entries, so a list must not contain itself,
// directly or through another list.
void CerebrixZn::fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Separator) {
            menu->addSeparator();
        } else if (entry.kind == MenuEntry::SubMenu) {
            QMenu* sub = menu->addMenu(tr(entry.text));
            sub->setObjectName(QLatin1String(entry.objectName));
            fillMenu(sub, subMenuEntries(entry.objectName));
            // The test runs at every depth, so this sub-menu is remembered wherever the table
            // nests it.
            if (qstrcmp(entry.objectName, "renderingOptionsMenu") == 0)
                m_renderingOptionsMenu = sub;
        } else {
            menu->addAction(makeAction(entry));
        }
    }
}

// Works in stages that depend on each other: the menus and their actions are made first, then
// looked up by object name, and then connected. The names in the table are therefore part of the
// contract with this function, and a renamed entry leaves its member null. It is meant to run
// once, since another call would append a second set of menus to the bar.
void CerebrixZn::initMenuBar()
{
    QMenuBar* bar = menuBar();
    for (const MenuDefinition& def : menuDefinitions()) {
        if (def.separatorBefore)
            bar->addSeparator();
        auto* menu = new QMenu(tr(def.title), this);
        menu->setObjectName(QLatin1String(def.objectName));
        fillMenu(menu, def.entries);
        bar->addMenu(menu);
        if (qstrcmp(def.objectName, "fileMenu") == 0)
            m_fileMenu = menu;
        else if (qstrcmp(def.objectName, "viewMenu") == 0)
            m_viewMenu = menu;
        else if (qstrcmp(def.objectName, "windowMenu") == 0)
            m_windowMenu = menu;
        else if (qstrcmp(def.objectName, "pluginsMenu") == 0)
            m_pluginsMenu = menu;
        else if (qstrcmp(def.objectName, "scriptsMenu") == 0)
            m_scriptsMenu = menu;
    }
    showEEGMEGMenu();

    // The list takes the order of the names written here, not the order of the menu. Searching
    // direct children is enough because makeAction gives each action the window as parent. A name
    // that is missing from the table would add a null pointer to the list.
    for (const char* name : {"fileCreateProjectWizardAction", "fileNewAction", "fileOpenAction", "fileSaveAction"})
        m_toolBarFileActions.append(findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly));
    // slotViewMenuAboutToShow uses this action and the next three without a null test, so the
    // table has to contain all four names.
    m_viewToolBarAction = findChild<QAction*>(QStringLiteral("viewToolBarAction"));
    m_viewToolBoxAction = findChild<QAction*>(QStringLiteral("viewToolBoxAction"));
    m_viewMeshToolBoxAction = findChild<QAction*>(QStringLiteral("viewMeshToolBoxAction"));
    m_viewStatusBarAction = findChild<QAction*>(QStringLiteral("viewStatusBarAction"));
    m_animationAction = findChild<QAction*>(QStringLiteral("surfModuleAnimationStateAction"));

    // aboutToShow fires just before a menu appears, so these four menus are brought up to date at
    // each opening and need no tracking of windows, tool bars or plug-ins in between.
    connect(m_viewMenu, &QMenu::aboutToShow, this, &CerebrixZn::slotViewMenuAboutToShow);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CerebrixZn::slotWindowsMenuAboutToShow);
    connect(m_scriptsMenu, &QMenu::aboutToShow, this, &CerebrixZn::slotScriptsMenuAboutToShow);
    connect(m_pluginsMenu, &QMenu::aboutToShow, this, &CerebrixZn::slotPluginsMenuAboutToShow);
    if (auto* help = findChild<QMenu*>(QStringLiteral("helpMenu"))) {
        help->setToolTipsVisible(true);   // a disabled entry says why
        connect(help, &QMenu::aboutToShow, this, &CerebrixZn::updateUsersGuideEntry);
    }
    // The help menu has not been opened yet, so its aboutToShow has not run. This call gives the
    // entry a correct state from the start.
    updateUsersGuideEntry();
}

// Sets the ticks from what is on screen now, so a bar that was hidden by other means is shown
// correctly. setChecked emits toggled but not triggered, so updating a tick does not run the
// command behind it. A bar that does not exist counts as hidden.
void CerebrixZn::slotViewMenuAboutToShow()
{
    m_viewToolBarAction->setChecked(m_standardToolBar && m_standardToolBar->isVisible());
    m_viewToolBoxAction->setChecked(m_toolBox && m_toolBox->isVisible());
    m_viewMeshToolBoxAction->setChecked(m_meshToolBox && m_meshToolBox->isVisible());
    m_viewStatusBarAction->setChecked(statusBar()->isVisible());
}

void CerebrixZn::slotWindowsMenuAboutToShow()
{
    // clear() also deletes the actions that this menu created through addAction, and their
    // connections go with them. Without it each opening would add another copy of the list.
    m_windowMenu->clear();
    // Creation order stays the same when another window is activated, unlike stacking or
    // activation order, so entries keep their places from one opening to the next.
    const QList<QMdiSubWindow*> windows = m_workspace->subWindowList(QMdiArea::CreationOrder);
    QAction* cascade = m_windowMenu->addAction(tr("&Cascade"));
    connectCommand(cascade, &QAction::triggered, workspaceZN(), &WorkspaceZN::cascadeWorkspace);
    cascade->setObjectName(QStringLiteral("windowCascadeAction"));
    QAction* tile = m_windowMenu->addAction(tr("&Tile"));
    connectCommand(tile, &QAction::triggered, workspaceZN(), &WorkspaceZN::tileWorkspace);
    tile->setObjectName(QStringLiteral("windowTileAction"));
    cascade->setEnabled(!windows.isEmpty());
    tile->setEnabled(!windows.isEmpty());
    m_windowMenu->addSeparator();
    QMdiSubWindow* active = m_workspace->activeSubWindow();
    // The entry number is the window's index in the creation-order list. With three windows and
    // the second one active, the entries carry 0, 1 and 2, entry 1 is ticked, and choosing it
    // calls windowsMenuActivated(1). The lambda must copy i, because the loop variable is gone by
    // the time the user clicks.
    for (int i = 0; i < windows.size(); ++i) {
        QAction* entry = m_windowMenu->addAction(windows[i]->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(windows[i] == active);
        connectCommand(entry, &QAction::triggered, this, [this, i] { windowsMenuActivated(i); });
    }
}
