// The Plugins menu, the description page and the launching of plug-ins.
#include "app/cerebrix_zn.h"
#include "app/command_hold.h"
#include "app/document_window.h"
#include "app/html_infos_dlg.h"
#include "app/info_rich_text.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "pluginhost/plugin_discovery.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/plugin_mesh_access.h"
#include "preprocessing/dialogs/dmr_properties_dlg.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "surface/maps/surface_map_service.h"
#include "surface/scene/surface_scene.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPointer>

#include <list>

namespace {

// The scene of a 3D view as the mesh members of a running plug-in see it.
class ViewMeshAccess : public PluginMeshAccess
{
public:
    // Has to be set before scene() or overlayMaps() is called, since both dereference it.
    // meshAccess hands this object out only after it has found a scene.
    SurfaceScene* surfaces = nullptr;
    SurfaceScene& scene() override { return *surfaces; }
    // The first overlay saves the mesh colours, and later ones go back to the saved colours before
    // painting. Repeated calls from a plug-in thus start from the same colours instead of adding
    // to the previous overlay.
    void overlayMaps() override
    {
        SurfaceMapService& maps = SurfaceMapService::of(*surfaces);
        if (maps.hasUndoColors())
            maps.undoMeshColors(false);
        else
            maps.slotSaveMeshColorsForUndo();
        maps.overlaySMP();
        // Lets pending repaints happen while the plug-in is still running. Other waiting events
        // are delivered too, so user actions may run inside this call.
        QApplication::processEvents();
    }
};

// The main window as the running plug-in sees it.
class MainWindowPluginContext : public PluginHostContext
{
public:
    MainWindowPluginContext(CerebrixZn* main, PluginDialogParameters* block) : m_main(main), m_block(block) {}
    QString programPath() const override { return PathToCerebrix; }
    QString pluginsPath() const override { return PathToPlugins; }
    int windowCount() const override { return int(windows().size()); }
    // Window numbers are positions in the workspace's current child list, which is read afresh for
    // each call. A number a plug-in has kept may mean another window once one has been opened or
    // closed. -1 stands for no active window.
    int activeWindowIndex() const override
    {
        QWidget* active = m_main->workspaceZN()->activeChildWindow();
        return active ? int(windows().indexOf(active)) : -1;
    }
    int documentType(int index) const override
    {
        // value() gives null for an index outside the list, including -1. Both casts then fail and
        // the answer is Other, with no access out of range.
        QWidget* w = windows().value(index);
        if (auto* window = qobject_cast<MDIWindow*>(w)) {
            const CerebrixZnDoc* doc = window->doc;
            if (!doc)
                return PluginDocumentType::None;
            const QString type = doc->TypeExtension.toLower();
            return isDocumentKind(type, DocumentKind::FMR)   ? PluginDocumentType::FMR
                   : isDocumentKind(type, DocumentKind::DMR) ? PluginDocumentType::DMR
                   : isDocumentKind(type, DocumentKind::VMR) ? PluginDocumentType::VMR
                                               : PluginDocumentType::None;
        }
        if (auto* scene3d = qobject_cast<MDIWindowOpenGL*>(w)) {
            // A 3D window counts as a surface document only when its scene has a current mesh; a
            // missing view, a missing scene or a currentMesh of -1 gives None.
            const SurfaceScene* scene = scene3d->glView ? sceneOfView(scene3d->glView) : nullptr;
            return scene && scene->currentMesh >= 0 ? PluginDocumentType::SRF : PluginDocumentType::None;
        }
        return PluginDocumentType::Other;
    }
    void activateWindow(int index) override
    {
        if (QWidget* w = windows().value(index))
            m_main->slotActiveWindowChanged(w);
    }
    PluginDialogParameters& parameters() override { return *m_block; }
    CerebrixZnDoc* currentDocument() const override { return m_main->checkDoc(); }
    // Brings the window title and any open FMR or DMR properties dialog in line with what the
    // plug-in changed. The casts give null for a dialog that is not open, which skips its update.
    // The image itself is not redrawn here; redrawActiveWindow does that.
    void documentChanged(CerebrixZnDoc* doc) override
    {
        if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
            view->updateTitle();
        if (auto* fmr = qobject_cast<FMRPropertiesDlg*>(m_main->followedDialog(FollowedDialog::FMRProperties)))
            fmr->updateProperties();
        if (auto* dmr = qobject_cast<DMRPropertiesDlg*>(m_main->followedDialog(FollowedDialog::DMRProperties)))
            dmr->updateProperties();
    }
    bool redrawActiveWindow() override
    {
        QWidget* active = m_main->workspaceZN()->activeChildWindow();
        if (auto* window = qobject_cast<MDIWindow*>(active)) {
            if (window->doc)
                if (auto* view = qobject_cast<CerebrixZnView*>(window->doc->View.data())) {
                    view->slotDocumentChangedUpdate();
                    return true;
                }
            return false;
        }
        if (auto* scene3d = qobject_cast<MDIWindowOpenGL*>(active)) {
            // update() only schedules a repaint, so the new picture appears once events are
            // processed again.
            if (scene3d->glView)
                scene3d->glView->update();
            return true;
        }
        return false;
    }

    void launchICADialog() override { m_main->callCortexBasedICADlg(); }
    VoiList* voiList() override { return &m_main->voiList; }
    // The active 3D window's view, else the 3D view linked to the current document.
    PluginMeshAccess* meshAccess() override
    {
        QObject* view = nullptr;
        if (auto* scene3d = qobject_cast<MDIWindowOpenGL*>(m_main->workspaceZN()->activeChildWindow()))
            view = scene3d->glView;
        else if (CerebrixZnDoc* doc = m_main->checkDoc())
            view = doc->Linked3DView.data();
        // The same m_mesh object is returned on every call and is pointed at the scene found this
        // time. A pointer from an earlier call therefore follows the latest lookup, and must not
        // be used after a call that returned null.
        m_mesh.surfaces = view ? sceneOfView(view) : nullptr;
        return m_mesh.surfaces ? &m_mesh : nullptr;
    }

private:
    QList<QWidget*> windows() const { return m_main->workspaceZN()->childWindows(); }
    CerebrixZn* m_main;
    PluginDialogParameters* m_block;
    ViewMeshAccess m_mesh;
};

} // namespace

struct PluginMenuState
{
    PluginCatalog catalog;
    // What the last rebuild made: its plug-in entries and sub-menus, each a
    // child of the menu it is in; the next rebuild deletes them.
    std::vector<QPointer<QAction>> actions;
    std::vector<QPointer<QMenu>> subMenus;
    // Holds the plug-in key for an entry that can be launched, and the registration text for a
    // component entry.
    QHash<QAction*, QString> actionTargets;
    // The context keeps a raw pointer to this block. Members are destroyed in reverse order, so
    // with the block declared first it outlives the context.
    PluginDialogParameters block;
    std::unique_ptr<MainWindowPluginContext> context;
    QHash<QString, QString> loggedRefusals; // library file -> reason already written to the log
};

namespace {
// Creates the shared plug-in state on first use, whichever command needs it first. The block lives
// inside the heap object, so its address stays valid for the context however often the shared
// pointer is copied.
PluginMenuState& state(std::shared_ptr<PluginMenuState>& plugins, CerebrixZn* main)
{
    if (!plugins) {
        plugins = std::make_shared<PluginMenuState>();
        plugins->context = std::make_unique<MainWindowPluginContext>(main, &plugins->block);
    }
    return *plugins;
}
} // namespace

PluginDialogParameters& CerebrixZn::pluginDialogParameters()
{
    return state(m_plugins, this).block;
}

void CerebrixZn::clearPluginDialogParameters()
{
    pluginDialogParameters().clear();
}

// Does not create the state, so the list is empty until some other call has made it and filled the
// catalog.
QStringList CerebrixZn::pluginKeys() const
{
    return m_plugins ? m_plugins->catalog.keys : QStringList();
}

void CerebrixZn::slotPluginsMenuAboutToShow()
{
    addPluginCallsToPluginsMenu();
}

void CerebrixZn::addPluginCallsToPluginsMenu()
{
    PluginMenuState& s = state(m_plugins, this);
    if (!m_pluginsMenu)
        return;
    m_pluginsMenu->clear();
    // clear() has already deleted the entries whose parent is the Plugins menu, and their
    // QPointers are now null, which delete accepts. Entries inside sub-menus are still alive, as
    // are the sub-menus, because clear() only takes a sub-menu's entry out of the menu. Without
    // these loops they would pile up with each opening.
    for (const QPointer<QAction>& a : s.actions)
        delete a.data();
    for (const QPointer<QMenu>& m : s.subMenus)
        delete m.data();
    s.actions.clear();
    s.subMenus.clear();
    QAction* web = m_pluginsMenu->addAction(tr("Plugins Web Page..."));
    web->setObjectName(QStringLiteral("pluginsWebPageAction"));
    connectCommand(web, &QAction::triggered, this, &CerebrixZn::slotShowPluginsWebPage);
    m_pluginsMenu->addSeparator();
    QAction* describe = m_pluginsMenu->addAction(tr("Description Of Plugins..."));
    describe->setObjectName(QStringLiteral("describePluginsAction"));
    connectCommand(describe, &QAction::triggered, this, &CerebrixZn::slotDescribePlugins);
    // The keys are raw addresses of deleted actions. A new action may be given the same address,
    // so old pairs have to go before new ones are inserted.
    s.actionTargets.clear();

    rebuildPluginCatalog(PathToPlugins, s.catalog);
    // A library left out is named once in the log, with the reason.
    for (auto it = s.catalog.refused.constBegin(); it != s.catalog.refused.constEnd(); ++it) {
        // The reason is compared as well as the name. A library refused for reason A is logged at
        // the first opening and skipped at the second; if the reason then becomes B, it is logged
        // once more.
        if (s.loggedRefusals.value(it.key()) == it.value())
            continue;
        s.loggedRefusals.insert(it.key(), it.value());
        appendLogLine(QStringLiteral("Plugin library \"%1\" is left out: %2").arg(it.key(), it.value()));
    }
    for (const PluginCatalog::Folder& folder : s.catalog.folders) {
        QMenu* target = m_pluginsMenu;
        if (folder.isSubFolder) {
            m_pluginsMenu->addSeparator();
            target = m_pluginsMenu->addMenu(folder.title);
            target->setObjectName(folder.title);
            s.subMenus.emplace_back(target);
        }
        for (const PluginCatalog::Entry& entry : folder.entries) {
            auto* action = new QAction(entry.text, target);
            // In the top folder a separator sets the first plug-in apart from the fixed entries
            // above. Sub-folders have received theirs before the sub-menu was added.
            if (!folder.isSubFolder && entry.position == folder.entries.first().position)
                m_pluginsMenu->addSeparator();
            target->addAction(action);
            s.actions.emplace_back(action);
            s.actionTargets.insert(action, entry.key);
            connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotCallPlugin);
        }
    }
    if (!s.catalog.componentRegistrations.isEmpty())
        m_pluginsMenu->addSeparator();
    // Walking the key list gives the component entries the order of the catalog's keys; keys
    // without a registration are passed over.
    for (const QString& key : s.catalog.keys) {
        const QString registration = s.catalog.componentRegistrations.value(key);
        if (registration.isEmpty())
            continue;
        auto* action = new QAction(componentMenuEntryText(registration), m_pluginsMenu);
        action->setEnabled(false); // the component overlay dialog is not available yet
        m_pluginsMenu->addAction(action);
        s.actions.emplace_back(action);
        s.actionTargets.insert(action, registration);
    }
}

void CerebrixZn::slotCallPlugin()
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !m_plugins)
        return;
    // The key is copied out before the launch. Events handled while the plug-in runs may open the
    // menu again, which deletes this action and clears the table.
    const QString key = m_plugins->actionTargets.value(action);
    if (!key.isEmpty())
        callPlugin(key);
}

// Installs the window's context for the length of the run and then puts back the one found before.
// This lets a plug-in launch another: the inner call restores the outer one's context when it
// ends.
bool CerebrixZn::callPlugin(QString key, bool nested)
{
    PluginMenuState& s = state(m_plugins, this);
    PluginHostContext* previous = pluginHostContext();
    setPluginHostContext(s.context.get());
    // The user interface stays live while the plug-in runs (its boxes and
    // dialogs, and those of its launch, take input); only the documents whose
    // buffers it may hold refuse to close.
    std::list<DocumentBusyScope> busy;
    for (QWidget* w : workspaceZN()->childWindows())
        if (auto* window = qobject_cast<MDIWindow*>(w); window && window->doc)
            busy.emplace_back(window->doc.data());
    // The leading :: picks the free function. Without it the name would find this member again and
    // the call would recurse.
    const bool launched = ::callPlugin(key, nested);
    setPluginHostContext(previous);
    return launched;
}

void CerebrixZn::slotDescribePlugins()
{
    PluginMenuState& s = state(m_plugins, this);
    QString pagePath;
    if (!writePluginDescriptionPage(PathToPlugins, s.catalog, &pagePath))
        return;
    // The dialog has no parent and no pointer to it is kept, so WA_DeleteOnClose is what frees it.
    // show() returns at once and the page stays open beside the main window.
    auto* dlg = new HTMLInfosDlg(nullptr);
    dlg->setObjectName(QStringLiteral("PluginsDescriptionsDlg"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // Changing window flags hides a widget that is already visible, so this has to come before
    // show().
    dlg->setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    dlg->setSizeGripEnabled(true);
    dlg->setWindowTitle(pagePath);
    InfoRichText* viewer = dlg->viewer();
    viewer->zoomIn(2);
    // The search path must be known before setSource loads the page, so that relative names in it
    // can be found in the plug-ins folder.
    viewer->setSearchPaths({PathToPlugins});
    viewer->setSource(QUrl::fromLocalFile(pagePath));
    QPalette paper = viewer->palette();
    paper.setBrush(QPalette::Base, Qt::white);
    viewer->setPalette(paper);
    dlg->resize(900, 750);
    dlg->show();
}
