// The main window's four tool bars and its status bar. The object names of
// the bars are part of the stored dock and tool-bar state.
#include "app/cerebrix_zn.h"
#include "app/command_hold.h"
#include "app/surface_commands.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Check state at creation: not checkable, or checkable and unchecked / checked.
constexpr int kPlain = -1;
constexpr int kUnchecked = 0;
// Compared with the check state when a button is built; a value other than kPlain makes the button
// checkable, and only this one starts it pressed.
constexpr int kChecked = 1;

// Describes one button, or a separator if the text is null, in which case the other fields are not
// read. The object name is the key by which the init functions find the button again to connect
// it, so a name changed here must be changed there as well.
struct ToolEntry
{
    const char* text;  // null: a separator
    // Base name of the picture in the program's resources: "toolbox_1" becomes
    // ":/images/toolbox_1.png".
    const char* image;
    const char* objectName;
    int checkState;
};

// Tool-box and mesh-tool-box buttons whose commands arrive later stay disabled.
const ToolEntry kToolBox[] = {
    {"3D Volume Tools", "toolbox_1", "toolBoxVolumeToolsAction", kUnchecked},
    {"Image Border", "toolbox_2", "toolBoxShowBorderAction", kChecked},
    {nullptr, nullptr, nullptr, kPlain},
    {"Decrease Columns", "toolbox_3", "toolBoxDecreaseColumnsAction", kPlain},
    {"Increase Columns", "toolbox_4", "toolBoxIncreaseColumnsAction", kPlain},
    {nullptr, nullptr, nullptr, kPlain},
    {"Decrease Rows", "toolbox_5", "toolBoxDecreaseRowsAction", kPlain},
    {"Increase Rows", "toolbox_6", "toolBoxIncreaseRowsAction", kPlain},
    {nullptr, nullptr, nullptr, kPlain},
    {"Decrease Threshold", "toolbox_7", "toolBoxDecreaseThresholdAction", kPlain},
    {"Increase Threshold", "toolbox_8", "toolBoxIncreaseThresholdAction", kPlain},
    {nullptr, nullptr, nullptr, kPlain},
    {"Adjust Window Size", "toolbox_9", "toolBoxAdjustWindowSizeAction", kPlain},
    {nullptr, nullptr, nullptr, kPlain},
    {"Zoom Out", "toolbox_11", "toolBoxZoomOutAction", kPlain},
    {"Zoom In", "toolbox_12", "toolBoxZoomInAction", kPlain},
};

// Apart from Create Mesh, the object names must match the action names in the surface command
// table. A button whose name is not found there stays unconnected and disabled. The order of the
// rows is the order on the bar, and the picture numbers need not follow it.
const ToolEntry kMeshToolBox[] = {
    {"Create Mesh", "meshtoolbox_2", "meshToolBoxCreateMeshAction", kPlain},
    {"Morph Mesh", "meshtoolbox_1", "meshToolBoxStartMorphingAction", kPlain},
    {nullptr, nullptr, nullptr, kPlain},
    {"Navigate Mode", "meshtoolbox_4", "meshToolBoxNavigationModeAction", kChecked},
    {"Switch Slicing Side", "meshtoolbox_3", "meshToolBoxSwitchCuttedHalfAction", kPlain},
    {nullptr, nullptr, nullptr, kPlain},
    {"TRA Cut", "meshtoolbox_5", "meshToolBoxShowSliceTRAAction", kUnchecked},
    {"TRA Slicing Mode", "meshtoolbox_6", "meshToolBoxSetSliceTRAAction", kUnchecked},
    {nullptr, nullptr, nullptr, kPlain},
    {"SAG Cut", "meshtoolbox_7", "meshToolBoxShowSliceSAGAction", kUnchecked},
    {"SAG Slicing Mode", "meshtoolbox_8", "meshToolBoxSetSliceSAGAction", kUnchecked},
    {nullptr, nullptr, nullptr, kPlain},
    {"COR Cut", "meshtoolbox_9", "meshToolBoxShowSliceCORAction", kUnchecked},
    {"COR Slicing Mode", "meshtoolbox_10", "meshToolBoxSetSliceCORAction", kUnchecked},
    {nullptr, nullptr, nullptr, kPlain},
    {"Shaded Mesh", "meshtoolbox_11", "meshToolBoxRenderGouraudAction", kChecked},
    {"Wireframe Mesh", "meshtoolbox_12", "meshToolBoxRenderWireframeAction", kUnchecked},
    {nullptr, nullptr, nullptr, kPlain},
    {"Select Vertex Mode", "meshtoolbox_13", "meshToolBoxSelectPolygonModeAction", kUnchecked},
    {"Draw/Cut Mesh Mode", "meshtoolbox_15", "meshToolBoxCutMeshModeAction", kUnchecked},
    {"Fill Mode", "meshtoolbox_16", "meshToolBoxFillColorModeAction", kUnchecked},
    {"Select Mesh", "meshtoolbox_14", "meshToolBoxSelectMeshModeAction", kUnchecked},
};

QIcon builtInIcon(const char* image)
{
    return QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(image)));
}

// The array is taken by reference, so its length N is deduced by the compiler and a row can be
// added to a table without changing a count.
template <size_t N>
void fillToolBar(QToolBar* bar, const ToolEntry (&entries)[N])
{
    for (const ToolEntry& e : entries) {
        // Tested first because a separator has null in place of the picture and object name. Its
        // action on the bar gets no object name, so the loops that connect buttons by name pass
        // over it.
        if (!e.text) {
            bar->addSeparator();
            continue;
        }
        auto* action = new QAction(builtInIcon(e.image), QString::fromLatin1(e.text), bar);
        action->setObjectName(QLatin1String(e.objectName));
        action->setToolTip(QString::fromLatin1(e.text));
        if (e.checkState != kPlain) {
            // An action has to be checkable before it can be checked. Setting the state here
            // starts no command, since the commands are connected to triggered(), which
            // setChecked() does not emit.
            action->setCheckable(true);
            action->setChecked(e.checkState == kChecked);
        }
        action->setEnabled(false);  // their commands act on document windows, which arrive later
        bar->addAction(action);
    }
}

}  // namespace

// The file actions must already be in m_toolBarFileActions, because they are copied to the bar
// once, here; actions added to that list later would not appear.
void CerebrixZn::initToolBar()
{
    m_standardToolBar = new QToolBar(tr("Standard Toolbar"), this);
    // The title is translated but the object name is a fixed string. Qt finds a bar in the saved
    // window state by its object name, so the name must not vary with the language.
    m_standardToolBar->setObjectName(QStringLiteral("Standard Toolbar"));
    addToolBar(Qt::TopToolBarArea, m_standardToolBar);
    m_standardToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);
    m_standardToolBar->setIconSize(QSize(24, 24));
    for (QAction* action : std::as_const(m_toolBarFileActions))
        m_standardToolBar->addAction(action);
    m_standardToolBar->addSeparator();

    m_sidebarAction = new QAction(builtInIcon("fileoverview"), tr("Sidebar"), m_standardToolBar);
    m_sidebarAction->setObjectName(QStringLiteral("sidebarAction"));
    m_sidebarAction->setCheckable(true);
    m_sidebarAction->setChecked(true);
    // Connected to triggered(), so code may change the check mark with setChecked() to follow the
    // sidebar without running the toggle command again.
    connectCommand(m_sidebarAction, &QAction::triggered, this, &CerebrixZn::slotToggleFileOverview);
    m_standardToolBar->addAction(m_sidebarAction);
    m_standardToolBar->addSeparator();

    m_editScriptsAction = new QAction(builtInIcon("script1"), tr("Edit Scripts"), m_standardToolBar);
    m_editScriptsAction->setObjectName(QStringLiteral("editScriptsAction"));
    m_editScriptsAction->setCheckable(true);
    m_editScriptsAction->setChecked(false);
    connectCommand(m_editScriptsAction, &QAction::triggered, this, &CerebrixZn::slotToggleQSEditor);
    m_standardToolBar->addAction(m_editScriptsAction);

    m_workspaceToolBar = new QToolBar(tr("Workspace"), this);
    m_workspaceToolBar->setObjectName(QStringLiteral("Workspace"));
    addToolBar(Qt::TopToolBarArea, m_workspaceToolBar);
    m_workspaceToolBar->setAllowedAreas(Qt::TopToolBarArea);
    // A tool bar does not normally take the keyboard focus. With this policy the bar accepts it
    // both by Tab and by a click.
    m_workspaceToolBar->setFocusPolicy(Qt::StrongFocus);
}

void CerebrixZn::initToolBox()
{
    m_toolBox = new QToolBar(tr("Toolbox"), this);
    m_toolBox->setObjectName(QStringLiteral("Toolbox"));
    addToolBar(Qt::LeftToolBarArea, m_toolBox);
    m_toolBox->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBox->setIconSize(QSize(20, 19));
    // Must come before the loop below: it creates the buttons that the loop looks up by name, and
    // it disables each of them, so enabling has to happen afterwards.
    fillToolBar(m_toolBox, kToolBox);
    // The threshold steps act on the active map; the volume tools on the active VMR.
    for (QAction* action : m_toolBox->actions()) {
        if (action->objectName() == QLatin1String("toolBoxDecreaseThresholdAction")) {
            connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotDecreaseThreshold);
            action->setEnabled(true);
        } else if (action->objectName() == QLatin1String("toolBoxIncreaseThresholdAction")) {
            connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotIncreaseThreshold);
            action->setEnabled(true);
        } else if (action->objectName() == QLatin1String("toolBoxVolumeToolsAction")) {
            // Connected but not enabled, so when this function ends the button is still disabled,
            // unlike the two threshold buttons.
            connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotVolumeTools);
        }
    }
}

// Builds the bar from its table and then gives each button its command. Create Mesh has a slot of
// its own, which can open a 3D window; the other buttons are matched to rows of the surface
// command table.
void CerebrixZn::initMeshToolBar()
{
    m_meshToolBox = new QToolBar(tr("Mesh Toolbox"), this);
    m_meshToolBox->setObjectName(QStringLiteral("Mesh Toolbox"));
    addToolBar(Qt::RightToolBarArea, m_meshToolBox);
    m_meshToolBox->setAllowedAreas(Qt::AllToolBarAreas);
    m_meshToolBox->setIconSize(QSize(20, 19));
    fillToolBar(m_meshToolBox, kMeshToolBox);
    for (QAction* action : m_meshToolBox->actions()) {
        // Separators have an empty name here and match neither branch.
        const QByteArray name = action->objectName().toLatin1();
        if (name == "meshToolBoxCreateMeshAction") {
            connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotMeshToolBoxCreateMesh);
            action->setEnabled(true);
        } else if (const SurfaceCommand* command = surfaceCommandForAction(name.constData())) {
            // The lambda keeps its own copy of the slot name and has the command looked up at each
            // click. Going through runSurfaceCommand() also gives the button the tool box updates
            // of its row.
            const QString slot = QLatin1String(command->slot);
            connectCommand(action, &QAction::triggered, this, [this, slot] { runSurfaceCommand(slot); });
            // Decided once, at start-up, by whether the view class has the operation. It says
            // nothing about the active window, so an enabled button can be clicked without a 3D
            // view; the command then finds no target and calls nothing.
            action->setEnabled(surfaceCommandBuilt(*command));
        }
    }
}

void CerebrixZn::initStatusBar()
{
    m_statusLabel = new QLabel(statusBar());
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The stretch factor of 30 is a share relative to other widgets in the status bar, not a width
    // in pixels, so the label takes most of the room beside widgets with small factors.
    statusBar()->addWidget(m_statusLabel, 30);
    m_statusLabel->setText(tr("Ready."));
}
