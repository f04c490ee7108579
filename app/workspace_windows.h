#pragma once
// What the shell frame (event filter, side panel, help commands) needs to know
// about a window of the document workspace, without depending on the window
// classes themselves. The default inspector asks the document windows (a 3D
// view tells its current mesh through its property "currentMeshIndex");
// tests install their own.
//
//   const WorkspaceWindowInfo info = inspectWorkspaceWindow(subWindow->widget());
//   if (info.kind == WorkspaceWindowKind::Document2D && info.fileType == ".fmr") ...

#include <QString>

#include <functional>

class QWidget;

enum class WorkspaceWindowKind {
    Other,
    Document2D,  // a 2D document window ("MDIWindow")
    View3D,      // a 3D window ("MDIWindowOpenGL")
};

struct WorkspaceWindowInfo
{
    WorkspaceWindowKind kind = WorkspaceWindowKind::Other;
    QString fileType;             // 2D windows: the document's file-type extension, lower case with its dot
    bool hasCurrentMesh = false;  // 3D windows: the view has a current mesh
};

using WorkspaceWindowInspector = std::function<WorkspaceWindowInfo(const QWidget* windowWidget)>;

// Installs the inspector (an empty one restores the default); returns the previous one.
WorkspaceWindowInspector setWorkspaceWindowInspector(WorkspaceWindowInspector inspector);
WorkspaceWindowInfo inspectWorkspaceWindow(const QWidget* windowWidget);
