#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// The one place that runs a modal dialog's event loop. Code that holds a
// document, a view or what they own across the loop runs its dialog through
// runDialogOver (foundation/dialog_watch.h), which ends the dialog when
// that goes; code that holds nothing runs it through runDialogHoldingNothing.
// Both end the dialog when the program closes (Quit). No other code calls
// QDialog::exec.
//
//   SettingsDlg dlg(cxznMainWnd());
//   if (runDialogHoldingNothing(dlg) != QDialog::Accepted) return;

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QObject;
class QWidget;

// How a modal dialog ended.
struct DialogRun {
    int result = 0;            // the dialog's own result (QDialog::Accepted, Rejected or a code of its own)
    bool holderGone = false;   // what it held went, or the program is closing: the caller touches nothing
    bool accepted() const { return !holderGone && result == 1; }
};

// What a run holds: its kind ("document", "view", "watch", "nothing"), the
// object (none for "nothing") and the flag its watch sets when that goes.
struct ModalHold {
    const char* kind = "nothing";
    QObject* holder = nullptr;
    std::shared_ptr<bool> letGo;
};

// Runs `dialog` modally, marked with what it holds; the run ends as
// cancelled when the hold's flag is set, when what a run it was opened from
// held went, or when the program closes meanwhile.
[[nodiscard]] DialogRun runModalDialog(QDialog& dialog, const ModalHold& hold);

// Over a window that holds what the dialog works on (a plot, a tool window,
// the dialog it was opened from): its going ends the dialog. A dialog
// parented to it goes with it.
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, QObject* window);

// The platform's input box and colour dialog, run over `parent` as above:
// nothing (an invalid colour) when cancelled or when `parent` went.
struct InputRequest;
std::optional<QVariant> runInputBoxOver(QWidget* parent, const InputRequest& request);
QColor runColorDialogOver(QWidget* parent, const QColor& current);

// A dialog that holds nothing that can go (settings, texts, file names,
// the program's own boxes): only the program's close ends it. Its result,
// Rejected (0) once the program is closing.
int runDialogHoldingNothing(QDialog& dialog);

// Ends the modal dialogs opened after this call, innermost first, and sets
// the flag; for a watch made before a dialog opens.
std::function<void()> modalDialogsEnder(const std::shared_ptr<bool>& letGo, const char* letGoProperty);

// A watch of a command (over a document or a view) holds its flag here while
// it lives: every run inside its scope ends as gone once that went.
void enterModalHold(const std::shared_ptr<bool>& letGo);
void leaveModalHold(const std::shared_ptr<bool>& letGo);

// The program's close as the runs see it; the main window installs it.
using ProgramClosingQuery = std::function<bool()>;
void setProgramClosingQuery(ProgramClosingQuery query);
bool programClosingQueryInstalled();

// While it runs, what the helper marked `dialog` as holding (empty: not run
// through the helper) and the object held; for the checks over every command.
QString dialogHolds(const QWidget* dialog);
QObject* dialogHolder(const QWidget* dialog);
