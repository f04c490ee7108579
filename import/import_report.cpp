/*
 * Picks the message box from the report's kind; a kind without its own case, Warning among them,
 * goes to the warning box.
 */
#include "import/import_report.h"

void showImportReport(const ImportReport& report)
{
    if (report.text.isEmpty())
        return;
    switch (report.kind) {
    case MessageKind::Info:
        showInfoMessageBox(report.text);
        break;
    case MessageKind::Critical:
        showCriticalErrorMessageBox(report.text);
        break;
    case MessageKind::Plain:
        showQtMessageBox(report.text);
        break;
    default:
        showWarningMessageBox(report.text);
        break;
    }
}
