/*
 * Runs modal dialogs so that the caller learns whether what it held was destroyed while the event
 * loop was running. runDialogOver() ties the window's destruction to an ender, then
 * runModalDialog() marks the dialog, pushes the hold's flag on a stack of active runs, executes
 * the dialog and takes the flag off again. It then combines its own flag, those of the outer runs,
 * the main window's fate and the closing query into holderGone. The input and colour boxes read
 * their dialog only when that run was accepted.
 */
#include "foundation/modal_dialog_run.h"

#include "foundation/feedback.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QInputDialog>
#include <QList>
#include <QVariant>

#include <iterator>
#include <vector>

namespace {
const char* const kHoldsProperty = "cxznDialogHolds";
const char* const kHolderProperty = "cxznDialogHolder";

// Empty until setProgramClosingQuery() fills it; until then programClosing() reports false.
ProgramClosingQuery& closingQuery()
{
    static ProgramClosingQuery query;
    return query;
}

// The flags of the runs now inside their loops, outermost first: a dialog
// opened from another one's button is gone with whatever the outer one held.
std::vector<std::shared_ptr<bool>>& activeRuns()
{
    static std::vector<std::shared_ptr<bool>> runs;
    return runs;
}

// Checks the outermost upTo runs; null flags, pushed by runs that hold nothing, are skipped.
bool anyRunLetGo(std::size_t upTo)
{
    const auto& runs = activeRuns();
    for (std::size_t i = 0; i < upTo && i < runs.size(); ++i)
        if (runs[i] && *runs[i])
            return true;
    return false;
}

bool programClosing()
{
    return closingQuery() && closingQuery()();
}

// The main window (the widget the program's close ends), or none.
QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("CerebrixZn"))
            return w;
    return nullptr;
}
}  // namespace

// Modal windows visible at this call are spared: with A open now and B, then C opened later, the
// returned function closes C, then B, and stops at A. The remembered pointers turn null when their
// window is destroyed, so a new dialog at a reused address is not taken for an old one.
std::function<void()> modalDialogsEnder(const std::shared_ptr<bool>& letGo, const char* letGoProperty)
{
    QList<QPointer<QWidget>> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isModal() && w->isVisible())
            before << w;
    return [letGo, before, letGoProperty] {
        *letGo = true;
        // Each pass ends the innermost dialog; the bound and the visibility check below stop the
        // loop when a dialog refuses to close.
        for (int i = 0; i < 100; ++i) {
            QWidget* open = QApplication::activeModalWidget();
            if (!open || before.contains(open))
                return;
            if (letGoProperty)
                open->setProperty(letGoProperty, true);
            if (auto* dialog = qobject_cast<QDialog*>(open))
                dialog->reject();
            else
                open->close();
            if (open->isVisible())
                return;
        }
    };
}

DialogRun runModalDialog(QDialog& dialog, const ModalHold& hold)
{
    dialog.setProperty(kHoldsProperty, QString::fromLatin1(hold.kind));
    dialog.setProperty(kHolderProperty, QVariant::fromValue(hold.holder));
    // The main window going (a session's end) ends the run as Quit does.
    const QPointer<QWidget> main = mainWindow();
    const bool hadMain = !main.isNull();
    const auto mainGone = std::make_shared<bool>(false);
    QMetaObject::Connection quit;
    if (main)
        quit = QObject::connect(main, &QObject::destroyed, qApp, modalDialogsEnder(mainGone, nullptr));
    // The dialog may be a child of a window destroyed inside exec(), so afterwards it is reached
    // only through this guard.
    const QPointer<QDialog> guarded(&dialog);
    // Taken before this run's flag is pushed, so it counts the outer runs only: at depth 2,
    // anyRunLetGo() looks at entries 0 and 1, and hold.letGo is tested separately.
    const std::size_t depth = activeRuns().size();
    enterModalHold(hold.letGo);
    const int result = dialog.exec();
    leaveModalHold(hold.letGo);
    QObject::disconnect(quit);
    if (guarded) {
        guarded->setProperty(kHoldsProperty, QVariant());
        guarded->setProperty(kHolderProperty, QVariant());
    }
    DialogRun run;
    run.result = guarded ? result : 0;
    run.holderGone = (hold.letGo && *hold.letGo) || anyRunLetGo(depth) || *mainGone || (hadMain && !main)
                     || programClosing();
    return run;
}

DialogRun runDialogOver(QDialog& dialog, QObject* window)
{
    const auto letGo = std::make_shared<bool>(false);
    QMetaObject::Connection watch;
    // Connected before the dialog is shown, so the ender does not count it among the windows to
    // spare.
    if (window)
        watch = QObject::connect(window, &QObject::destroyed, qApp, modalDialogsEnder(letGo, nullptr));
    const DialogRun run = runModalDialog(dialog, ModalHold{"window", window, letGo});
    QObject::disconnect(watch);
    return run;
}

std::optional<QVariant> runInputBoxOver(QWidget* parent, const InputRequest& r)
{
    const QPointer<QInputDialog> box = new QInputDialog(parent);
    box->setWindowTitle(r.title);
    box->setLabelText(r.label);
    switch (r.kind) {
    case InputRequest::Kind::Integer:
        box->setInputMode(QInputDialog::IntInput);
        box->setIntRange(int(r.minimum), int(r.maximum));
        box->setIntValue(int(r.value));
        break;
    case InputRequest::Kind::Number:
        box->setInputMode(QInputDialog::DoubleInput);
        box->setDoubleDecimals(r.decimals);
        box->setDoubleRange(r.minimum, r.maximum);
        box->setDoubleValue(r.value);
        break;
    case InputRequest::Kind::Text:
        box->setInputMode(QInputDialog::TextInput);
        box->setTextValue(r.text);
        break;
    }
    const DialogRun run = runDialogOver(*box, parent);
    std::optional<QVariant> answer;
    // The box is null here when its parent was destroyed during the run and took it along.
    if (box && run.accepted()) {
        if (r.kind == InputRequest::Kind::Integer)
            answer = box->intValue();
        else if (r.kind == InputRequest::Kind::Number)
            answer = box->doubleValue();
        else
            answer = box->textValue();
    }
    // Deleting a null pointer does nothing, so this also holds when the parent already deleted the
    // box.
    delete box.data();
    return answer;
}

QColor runColorDialogOver(QWidget* parent, const QColor& current)
{
    const QPointer<QColorDialog> dialog = new QColorDialog(current, parent);
    const DialogRun run = runDialogOver(*dialog, parent);
    const QColor chosen = dialog && run.accepted() ? dialog->selectedColor() : QColor();
    delete dialog.data();
    return chosen;
}

int runDialogHoldingNothing(QDialog& dialog)
{
    const DialogRun run = runModalDialog(dialog, ModalHold{});
    return run.holderGone ? 0 : run.result;
}

void enterModalHold(const std::shared_ptr<bool>& letGo)
{
    activeRuns().push_back(letGo);
}

void leaveModalHold(const std::shared_ptr<bool>& letGo)
{
    auto& runs = activeRuns();
    // Searched from the innermost run outwards, so a flag pushed twice by nested scopes loses its
    // latest entry first.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (*it == letGo) {
            // A reverse iterator's base() points one element further on, so stepping once first
            // makes it point at the matched entry.
            runs.erase(std::next(it).base());
            return;
        }
}

void setProgramClosingQuery(ProgramClosingQuery query)
{
    closingQuery() = std::move(query);
}

bool programClosingQueryInstalled()
{
    return bool(closingQuery());
}

QString dialogHolds(const QWidget* dialog)
{
    return dialog ? dialog->property(kHoldsProperty).toString() : QString();
}

QObject* dialogHolder(const QWidget* dialog)
{
    return dialog ? dialog->property(kHolderProperty).value<QObject*>() : nullptr;
}
