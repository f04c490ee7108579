#pragma once
// The work a dialog's GO / OK / Finish starts, run before the dialog closes:
// when the work is refused or fails, the dialog stays open with everything
// the user typed, so a typo costs nothing.
//
//   dlg.setAcceptAction([&] { return createProject(dlg.values()); });
//   (void)runDialogHoldingNothing(dlg);   // closes with Accepted only once the work succeeded

#include <functional>
#include <utility>

class AcceptAction
{
public:
    using Action = std::function<bool()>;

    void setAcceptAction(Action action) { m_acceptAction = std::move(action); }
    // True when there is no work or the work succeeded; the caller accepts then.
    [[nodiscard]] bool runAcceptAction() const { return !m_acceptAction || m_acceptAction(); }

private:
    Action m_acceptAction;
};
