/*
 * Answers what a workspace window shows by asking the installed inspector, or the built-in check
 * when that one is empty. The setter and the query meet in one function-local static, so a
 * replacement takes effect from the next query on.
 */
#include "app/workspace_windows.h"

#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"

#include <QVariant>
#include <QWidget>

namespace {

WorkspaceWindowInfo inspectByClassName(const QWidget* widget)
{
    WorkspaceWindowInfo info;
    if (!widget)
        return info;
    if (const auto* window = qobject_cast<const MDIWindow*>(widget)) {
        info.kind = WorkspaceWindowKind::Document2D;
        if (const CerebrixZnDoc* doc = window->document())
            info.fileType = doc->TypeExtension.toLower();
    } else if (const auto* scene = qobject_cast<const MDIWindowOpenGL*>(widget)) {
        info.kind = WorkspaceWindowKind::View3D;
        // The 3D view tells its current mesh once the surface view exists.
        const QVariant mesh = scene->glView ? scene->glView->property("currentMeshIndex") : QVariant();
        // No glView or no such property gives an invalid QVariant and so false; index 0 counts as
        // a mesh, -1 does not.
        info.hasCurrentMesh = mesh.isValid() && mesh.toInt() >= 0;
    }
    return info;
}

WorkspaceWindowInspector& currentInspector()
{
    static WorkspaceWindowInspector inspector;
    return inspector;
}

}  // namespace

WorkspaceWindowInspector setWorkspaceWindowInspector(WorkspaceWindowInspector inspector)
{
    // Moving out leaves the stored function in an unspecified state, so the assignment below must
    // follow.
    WorkspaceWindowInspector previous = std::move(currentInspector());
    currentInspector() = std::move(inspector);
    return previous;
}

WorkspaceWindowInfo inspectWorkspaceWindow(const QWidget* windowWidget)
{
    const WorkspaceWindowInspector& inspector = currentInspector();
    return inspector ? inspector(windowWidget) : inspectByClassName(windowWidget);
}
