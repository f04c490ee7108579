/*
 * Ties modal dialogs to the view or document they work on. Each watch enters a modal hold, joins
 * one shared list and prepares an ender. The ender runs when the holder's destroyed signal fires
 * or when one of the two functions that walk the list calls it. The flag is shared, so it can
 * still be read and set after the watch is gone.
 */
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

namespace {
const char* const kLetGoProperty = "cxznViewLetGo";

// The watches alive now, for endWatchesOf and endMeshWatchesOf.
std::vector<DialogWatch*>& liveWatches()
{
    static std::vector<DialogWatch*> watches;
    return watches;
}
}  // namespace

DialogWatch::DialogWatch(QObject* holder, Kind kind, QDialog* dialog)
    : m_letGo(std::make_shared<bool>(false)), m_holder(holder), m_kind(kind)
{
    enterModalHold(m_letGo);
    liveWatches().push_back(this);
    if (!holder)
        return;
    switch (kind) {
    case Kind::ViewDialog: {
        if (!dialog)
            return;
        const QPointer<QDialog> guarded(dialog);
        // Captures the flag and a guarded pointer instead of the watch, so running a copy of this
        // closure stays valid once the watch or the dialog is deleted.
        m_end = [letGo = m_letGo, guarded] {
            *letGo = true;
            if (!guarded)
                return;
            guarded->setProperty(kLetGoProperty, true);
            guarded->reject();
        };
        return;
    }
    case Kind::ViewOrMeshesGo:   // the view's destructor says first that all its meshes go
        m_end = modalDialogsEnder(m_letGo, kLetGoProperty);
        return;
    case Kind::ViewGoes:
    case Kind::Document:
        m_end = modalDialogsEnder(m_letGo, kLetGoProperty);
        // Only these two kinds listen for destruction; the view kinds end through endMeshWatchesOf
        // or endWatchesOf.
        m_connection = QObject::connect(holder, &QObject::destroyed, qApp, m_end);
        return;
    }
}

DialogWatch::~DialogWatch()
{
    QObject::disconnect(m_connection);
    std::erase(liveWatches(), this);
    leaveModalHold(m_letGo);
}

void endWatchesOf(const QObject* holder)
{
    if (!holder)
        return;
    // Outermost first: each ender closes the dialogs opened after its watch.
    std::vector<std::function<void()>> ends;
    for (DialogWatch* watch : liveWatches())
        if (watch->holder() == holder && watch->m_end && !watch->viewLetGo())
            ends.push_back(watch->m_end);
    for (const auto& end : ends)
        end();
}

void endMeshWatchesOf(const QObject* view)
{
    if (!view)
        return;
    // Enders are copied out before any runs, since closing a dialog can destroy watches and change
    // the list being walked.
    std::vector<std::function<void()>> ends;
    for (DialogWatch* watch : liveWatches())
        if (watch->holder() == view && watch->m_end
            && (watch->m_kind == DialogWatch::Kind::ViewDialog || watch->m_kind == DialogWatch::Kind::ViewOrMeshesGo))
            ends.push_back(watch->m_end);
    for (const auto& end : ends)
        end();
}

DialogRun runDialogOver(QDialog& dialog, const DialogWatch& watch)
{
    return runModalDialog(dialog, ModalHold{"watch", watch.holder(), watch.letGoFlag()});
}

bool dialogLetGoOfView(const QDialog* dialog)
{
    return dialog && dialog->property(kLetGoProperty).toBool();
}
