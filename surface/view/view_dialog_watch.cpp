#include "surface/view/view_dialog_watch.h"

#include "surface/view/cxzn_opengl_view.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {
const char* const kLetGoProperty = "cxznViewLetGo";
}  // namespace

ViewDialogWatch::ViewDialogWatch(CXZNOpenGLView* view, QDialog* dialog) : m_letGo(std::make_shared<bool>(false))
{
    if (!view || !dialog)
        return;
    const QPointer<QDialog> guarded(dialog);
    m_connection = QObject::connect(view, &CXZNOpenGLView::meshGoingAway, dialog,
                                    [letGo = m_letGo, guarded](int meshIndex) {
                                        if (meshIndex >= 0)
                                            return;
                                        *letGo = true;
                                        if (!guarded)
                                            return;
                                        guarded->setProperty(kLetGoProperty, true);
                                        guarded->reject();
                                    });
}

ViewDialogWatch::~ViewDialogWatch()
{
    QObject::disconnect(m_connection);
}

bool dialogLetGoOfView(const QDialog* dialog)
{
    return dialog && dialog->property(kLetGoProperty).toBool();
}

CXZNOpenGLView* viewOfScene(const SurfaceScene& scene)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<CXZNOpenGLView*>(w); view && &view->scene() == &scene)
            return view;
    return nullptr;
}
