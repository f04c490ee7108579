/*
 * Connects the ANALYZE header hook to a window that shows the HTML it receives, so engine code can
 * display the page without knowing a dialog class.
 */
#include "maps/map_gui_hooks.h"

#include "app/cerebrix_zn.h"
#include "app/html_infos_dlg.h"
#include "app/info_rich_text.h"
#include "foundation/feedback.h"
#include "maps/map_hooks.h"

#include <QPalette>

void installMapGuiHooks()
{
    g_MapHooks.showAnalyzeHeader = [](const QString& html) {
        auto* dlg = new HTMLInfosDlg(static_cast<QWidget*>(cxznMainWnd()));
        // Qt deletes the dialog when it is closed, so no pointer is kept, and each call opens a
        // window of its own.
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(QStringLiteral(" Extracted Infos from ANALYZE Header"));
        QPalette white = dlg->viewer()->palette();
        white.setColor(QPalette::Base, Qt::white);
        dlg->viewer()->setPalette(white);
        dlg->viewer()->setHtml(html);
        dlg->resize(300, 400);
        dlg->move(100, 100);
        dlg->show();
    };
}
