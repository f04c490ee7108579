// A TERM, INT, HUP or USR1 from outside (a scheduler at a job's wall time, Ctrl+C,
// a closed terminal) ends the program as cleanly as a script's Exit: the
// running script and computation stop, and the window closes once nothing
// works on the documents any more.
#include "app/cerebrix_zn.h"

#include "app/end_signals.h"
#include "app/shell_globals.h"
#include "document/document_busy.h"
#include "foundation/feedback.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

void CerebrixZn::endOnSignal(const QString& signalName)
{
    if (m_endingOnSignal || closingCX)
        return; // already ending
    m_endingOnSignal = true;
    scriptExitStatus = kEndedBySignalExitStatus;
    appendLogLine(endSignalLogLine(signalName));
    g_StopComputations = 1; // the running step stops at its next unit and removes its temporaries
    if (isScriptRunning() && m_scriptSession) {
        // Closes when the outermost script has ended, asking nobody.
        m_quitAfterScripts = false;
        m_closeAfterScripts = true;
        m_scriptSession->runtime().interruptFor(signalName);
    }
    // A dialog waiting for a person (also one a script opened) is cancelled;
    // without a script the window closes once no computation holds a
    // document.
    auto* retry = new QTimer(this);
    retry->setInterval(50);
    connect(retry, &QTimer::timeout, this, [this, retry] {
        if (closingCX) {
            retry->stop();
            return;
        }
        g_StopComputations = 1; // a progress dialog opened since clears it
        // The disclaimer lets the window close under it; another dialog is
        // cancelled first, as a person would.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && modal->objectName() != QLatin1String("DisclaimerDlg")) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (isScriptRunning() || !g_BusyDocuments.isEmpty())
            return;
        retry->stop();
        closeForScript();
        if (!closingCX)
            retry->start(); // kept open (a plug-in runs): again later
    });
    retry->start();
}
