#include "app/workspace_windows.h"

#include <QVariant>
#include <QWidget>

namespace {

WorkspaceWindowInfo inspectByClassName(const QWidget* widget)
{
    WorkspaceWindowInfo info;
    if (!widget)
        return info;
    const QLatin1String className(widget->metaObject()->className());
    if (className == QLatin1String("MDIWindow")) {
        info.kind = WorkspaceWindowKind::Document2D;
        info.fileType = widget->property("fileTypeExtension").toString().toLower();
    } else if (className == QLatin1String("MDIWindowOpenGL")) {
        info.kind = WorkspaceWindowKind::View3D;
        const QVariant mesh = widget->property("currentMeshIndex");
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
    WorkspaceWindowInspector previous = std::move(currentInspector());
    currentInspector() = std::move(inspector);
    return previous;
}

WorkspaceWindowInfo inspectWorkspaceWindow(const QWidget* windowWidget)
{
    const WorkspaceWindowInspector& inspector = currentInspector();
    return inspector ? inspector(windowWidget) : inspectByClassName(windowWidget);
}
